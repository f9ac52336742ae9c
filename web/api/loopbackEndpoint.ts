// The local development endpoints on the loopback interface, and the test that tells one apart.

export type AgentPlatform = 'web' | 'ios' | 'android';

/** The local development endpoint of each platform, and the host names it may use. */
export const loopbackDevelopmentEndpoint: Readonly<
  Record<AgentPlatform, { baseURL: string; allowedHosts: readonly string[] }>
> = {
  web: { baseURL: 'http://127.0.0.1:7324', allowedHosts: ['127.0.0.1', 'localhost'] },
  ios: { baseURL: 'http://127.0.0.1:7324', allowedHosts: ['127.0.0.1', 'localhost'] },
  android: { baseURL: 'http://10.0.2.2:7324', allowedHosts: ['10.0.2.2', 'localhost'] },
};

const loopbackHosts = new Set(['127.0.0.1', 'localhost', '[::1]']);

/**
 * True for a plain-http address on the loopback interface: the local development endpoint, which
 * never receives the reader's access token.
 */
export function isLoopbackDevelopmentAddress(baseURL: string): boolean {
  let address: URL;
  try {
    address = new URL(baseURL);
  } catch {
    return false;
  }
  return address.protocol === 'http:' && loopbackHosts.has(address.hostname);
}
