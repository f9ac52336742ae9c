// The one build-time configuration (config/quillmere.json), as the front end sees it.
// A development build (vite's dev server, or QUILLMERE_LOCAL_DEV=1 at build time) talks to the
// local stand-ins on loopback; the shipped build talks to the hosted services.
import config from '../config/quillmere.json';

export interface BuildConfig {
  productName: string;
  version: string;
  identifier: string;
  /** The sign-in callback address: the application scheme followed by "://auth/callback". */
  authCallbackUrl: string;
  translationServiceUrl: string;
  authServiceUrl: string;
  authAnonKey: string;
  localDevelopment: boolean;
  /** Where the web build is published; sample-preview links name this origin. */
  webPublicOrigin: string;
}

declare const __QUILLMERE_LOCAL_DEV__: boolean;

export const isLocalDevelopment: boolean =
  typeof __QUILLMERE_LOCAL_DEV__ === 'boolean' ? __QUILLMERE_LOCAL_DEV__ : false;

export const buildConfig: BuildConfig = {
  productName: config.productName,
  version: config.version,
  identifier: config.identifier,
  authCallbackUrl: `${config.identifier}://auth/callback`,
  translationServiceUrl: isLocalDevelopment
    ? config.localDevelopment.translationServiceUrl
    : config.translationServiceUrl,
  authServiceUrl: isLocalDevelopment ? config.localDevelopment.authServiceUrl : config.authServiceUrl,
  authAnonKey: isLocalDevelopment ? config.localDevelopment.authAnonKey : config.authAnonKey,
  localDevelopment: isLocalDevelopment,
  webPublicOrigin: config.webPublicOrigin,
};
