// SHA-256 of a text's UTF-8 encoding as 64 lower-case hexadecimal digits.
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex } from '@noble/hashes/utils.js';

const encoder = new TextEncoder();

export function hashText(text: string): string {
  return bytesToHex(sha256(encoder.encode(text)));
}
