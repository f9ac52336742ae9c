// Where the authentication service is and how this program is known to it: the base address,
// the public anonymous key, and the sign-in callback address (the application's URL scheme
// followed by "://auth/callback") that the native side shares.

export interface AuthServiceConfig {
  /** The service's origin, e.g. "https://auth.quillmere.app" (a loopback http origin in development). */
  baseUrl: string;
  /** The public anonymous key, sent with every request. */
  anonKey: string;
  /** The sign-in callback address. */
  callbackUrl: string;
}

/** The origin every authorisation address must have. */
export function serviceOrigin(config: AuthServiceConfig): string {
  return new URL(config.baseUrl).origin;
}

/** The base address followed by a path, with no doubled slash. */
export function serviceAddress(config: AuthServiceConfig, path: string): string {
  return config.baseUrl.replace(/\/+$/, '') + path;
}
