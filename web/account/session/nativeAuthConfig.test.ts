// The front end and the native sign-in command must name the same authentication service, URL
// scheme and callback address. The native side's values come from a program the native build
// makes (QUILLMERE_NATIVE_AUTH_ADDRESSES, set when the native test suite runs this file).
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import config from '../../../config/quillmere.json';
import { buildConfig } from '../../buildConfig';
import { serviceAddress, serviceOrigin } from './authConfig';
import { builtInAuthConfig } from './builtInAuthConfig';
import { authorizePath } from '../signIn/signInAddressRules';

interface NativeAddresses {
  localDevelopment: boolean;
  identifier: string;
  authServiceUrl: string;
  serviceOrigin: string;
  serviceHost: string;
  applicationScheme: string;
  authorizationPrefix: string;
  callbackAddress: string;
}

/** What the one configuration says for a build with or without local development. */
function configured(localDevelopment: boolean) {
  const url = localDevelopment ? config.localDevelopment.authServiceUrl : config.authServiceUrl;
  return { origin: new URL(url).origin, host: new URL(url).host, scheme: config.identifier, callback: `${config.identifier}://auth/callback` };
}

describe('the front end\'s sign-in addresses', () => {
  it('come from the one configuration', () => {
    const expected = configured(buildConfig.localDevelopment);
    expect(serviceOrigin(builtInAuthConfig)).toBe(expected.origin);
    expect(builtInAuthConfig.callbackUrl).toBe(expected.callback);
    expect(builtInAuthConfig.anonKey).toBe(buildConfig.localDevelopment ? config.localDevelopment.authAnonKey : config.authAnonKey);
  });
});

const program = process.env.QUILLMERE_NATIVE_AUTH_ADDRESSES;

describe.skipIf(!program)('the native side\'s sign-in addresses', () => {
  const native = () => JSON.parse(execFileSync(program!, { encoding: 'utf8' })) as NativeAddresses;

  it('are the front end\'s when both are built for the same services', (context) => {
    const addresses = native();
    // A local-development native build pairs with a local-development front end, which this
    // test run is not; the next case still holds it to the one configuration.
    if (addresses.localDevelopment !== buildConfig.localDevelopment) context.skip();
    expect(addresses.serviceOrigin).toBe(serviceOrigin(builtInAuthConfig));
    expect(addresses.serviceHost).toBe(new URL(builtInAuthConfig.baseUrl).host);
    expect(addresses.callbackAddress).toBe(builtInAuthConfig.callbackUrl);
    expect(`${addresses.applicationScheme}:`).toBe(new URL(builtInAuthConfig.callbackUrl).protocol);
    expect(addresses.authorizationPrefix).toBe(`${serviceAddress(builtInAuthConfig, authorizePath)}?`);
  });

  it('come from the one configuration', () => {
    const addresses = native();
    const expected = configured(addresses.localDevelopment);
    expect(addresses.serviceOrigin).toBe(expected.origin);
    expect(addresses.applicationScheme).toBe(expected.scheme);
    expect(addresses.callbackAddress).toBe(expected.callback);
  });
});
