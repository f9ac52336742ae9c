// The authentication service of this build, from the one build-time configuration: the hosted
// service, or the stand-in on loopback in a development build.
import { buildConfig } from '../../buildConfig';
import type { AuthServiceConfig } from './authConfig';

export const builtInAuthConfig: AuthServiceConfig = {
  baseUrl: buildConfig.authServiceUrl,
  anonKey: buildConfig.authAnonKey,
  callbackUrl: buildConfig.authCallbackUrl,
};
