// The one build-time configuration (config/quillmere.json), as the front end sees it.
// A development build (vite's dev server, or QUILLMERE_LOCAL_DEV=1 at build time) talks to the
// local stand-ins on loopback; the shipped build talks to the hosted services. A gallery build
// (QUILLMERE_SERVICES_FROM_SHELL=1) is the shipped front end whose service addresses a test build's
// shell names for the run, so that its screens can be photographed against the stand-ins.
// Settings are imported by name, never the whole file: the bundle then holds only what is named
// here, and a shipped build leaves out the development addresses and keys (checked on the build's
// output by tools/shipped-bundle).
import {
  authAnonKey,
  authServiceUrl,
  identifier,
  localDevelopment,
  productName,
  translationServiceUrl,
  version,
  webPublicOrigin,
} from '../config/quillmere.json';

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
declare const __QUILLMERE_SERVICES_FROM_SHELL__: boolean;

export const isLocalDevelopment: boolean =
  typeof __QUILLMERE_LOCAL_DEV__ === 'boolean' ? __QUILLMERE_LOCAL_DEV__ : false;

const servicesFromShell: boolean =
  typeof __QUILLMERE_SERVICES_FROM_SHELL__ === 'boolean' ? __QUILLMERE_SERVICES_FROM_SHELL__ : false;

/**
 * A test build's shell may name the stand-ins' loopback addresses for this run (a desktop test
 * picks free ports); a development or gallery build then uses them in place of the configured
 * ones. The shipped build never reads this, so its bundle holds no trace of it.
 */
interface TestServices {
  translationServiceUrl?: string;
  authServiceUrl?: string;
}

const testServices: TestServices =
  isLocalDevelopment || servicesFromShell
    ? ((globalThis as { __quillmereTestServices?: TestServices }).__quillmereTestServices ?? {})
    : {};

export const buildConfig: BuildConfig = {
  productName,
  version,
  identifier,
  authCallbackUrl: `${identifier}://auth/callback`,
  translationServiceUrl:
    testServices.translationServiceUrl ?? (isLocalDevelopment ? localDevelopment.translationServiceUrl : translationServiceUrl),
  authServiceUrl: testServices.authServiceUrl ?? (isLocalDevelopment ? localDevelopment.authServiceUrl : authServiceUrl),
  authAnonKey: isLocalDevelopment ? localDevelopment.authAnonKey : authAnonKey,
  localDevelopment: isLocalDevelopment,
  webPublicOrigin,
};
