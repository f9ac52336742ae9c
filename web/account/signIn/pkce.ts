// PKCE (RFC 7636) and the Apple nonce, from the web view's cryptographic random source.

function hex(bytes: Uint8Array): string {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

async function sha256(text: string): Promise<Uint8Array> {
  return new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
}

/** 112 lower-case hexadecimal digits: 56 random 32-bit values, each as the two digits of its lowest byte. */
export function createCodeVerifier(): string {
  const values = crypto.getRandomValues(new Uint32Array(56));
  return Array.from(values, (value) => (value & 0xff).toString(16).padStart(2, '0')).join('');
}

/** The SHA-256 digest of the verifier's characters in base64url without padding. */
export async function codeChallengeOf(verifier: string): Promise<string> {
  return base64Url(await sha256(verifier));
}

/** The method as the service is told it. */
export const codeChallengeMethod = 's256';

/** 16 random bytes as 32 hexadecimal digits. */
export function createFlowId(): string {
  return hex(crypto.getRandomValues(new Uint8Array(16)));
}

/** The Apple nonce pair: the raw nonce goes to the service, its SHA-256 (hexadecimal) to Apple. */
export async function createAppleNonce(): Promise<{ raw: string; hashed: string }> {
  const raw = hex(crypto.getRandomValues(new Uint8Array(32)));
  return { raw, hashed: hex(await sha256(raw)) };
}
