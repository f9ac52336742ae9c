// The PDF signature check, apart from the PDF library so that callers that only check bytes (the
// sample's fetch) do not load it.
const SIGNATURE = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"
const LAST_SIGNATURE_OFFSET = 1024;

/** Whether "%PDF-" starts at some offset from 0 through 1,024. */
export function hasPdfHeader(bytes: Uint8Array): boolean {
  const lastOffset = Math.min(LAST_SIGNATURE_OFFSET, bytes.length - SIGNATURE.length);
  for (let offset = 0; offset <= lastOffset; offset += 1) {
    if (SIGNATURE.every((byte, i) => bytes[offset + i] === byte)) return true;
  }
  return false;
}
