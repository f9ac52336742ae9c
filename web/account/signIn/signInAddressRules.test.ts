import { describe, expect, it } from 'vitest';
import type { AuthServiceConfig } from '../session/authConfig';
import { SocialSignInCancelledError } from '../accountErrors';
import { checkAuthorizationAddress, parseAuthCallback } from './signInAddressRules';

const config: AuthServiceConfig = {
  baseUrl: 'https://auth.quillmere.app',
  anonKey: 'anon',
  callbackUrl: 'app.quillmere.reader://auth/callback',
};
const callback = encodeURIComponent(config.callbackUrl);
const good = `provider=google&redirect_to=${callback}&code_challenge=abc&code_challenge_method=s256`;
const base = 'https://auth.quillmere.app/auth/v1/authorize';

const invalidSetup = 'Google 登入設定無效。';

describe('the authorisation address the front end hands to the native command', () => {
  it.each([
    ['a proper address', `${base}?${good}`, null],
    ['the method in capitals', `${base}?${good.replace('s256', 'S256')}`, null],
    ['an explicit port 443 (it disappears in the origin)', `https://auth.quillmere.app:443/auth/v1/authorize?${good}`, null],
    ['an empty fragment', `${base}?${good}#`, null],
    ['the host in capitals (lower-cased by parsing)', `https://AUTH.quillmere.app/auth/v1/authorize?${good}`, null],
    ['method "plain"', `${base}?${good.replace('s256', 'plain')}`, invalidSetup],
    ['provider twice', `${base}?${good}&provider=google`, invalidSetup],
    ['another provider', `${base}?${good.replace('google', 'apple')}`, invalidSetup],
    ['another port', `https://auth.quillmere.app:8443/auth/v1/authorize?${good}`, invalidSetup],
    ['another host', `https://auth.quillmere.app.evil.test/auth/v1/authorize?${good}`, invalidSetup],
    ['plain http', `http://auth.quillmere.app/auth/v1/authorize?${good}`, invalidSetup],
    ['user information', `https://me:pw@auth.quillmere.app/auth/v1/authorize?${good}`, invalidSetup],
    ['another path', `https://auth.quillmere.app/auth/v1/authorise?${good}`, invalidSetup],
    ['a fragment', `${base}?${good}#x`, invalidSetup],
    ['another redirect target', `${base}?${good.replace(callback, encodeURIComponent('https://evil.test/'))}`, invalidSetup],
    ['an empty challenge', `${base}?${good.replace('code_challenge=abc', 'code_challenge=')}`, invalidSetup],
    ['no challenge', `${base}?${good.replace('code_challenge=abc&', '')}`, invalidSetup],
    ['not an address', 'auth.quillmere.app/auth/v1/authorize', invalidSetup],
  ])('%s', (_case, address, failure) => {
    const check = () => checkAuthorizationAddress(address, config);
    if (failure === null) expect(check).not.toThrow();
    else expect(check).toThrow(failure);
  });

  it('takes the origin of a loopback development service with its port', () => {
    const local = { ...config, baseUrl: 'http://127.0.0.1:7325' };
    expect(() => checkAuthorizationAddress(`http://127.0.0.1:7325/auth/v1/authorize?${good}`, local)).not.toThrow();
    expect(() => checkAuthorizationAddress(`http://127.0.0.1:7326/auth/v1/authorize?${good}`, local)).toThrow(invalidSetup);
  });
});

const cb = config.callbackUrl;
const invalidCallback = '登入回傳網址無效。';
const incomplete = 'Google 登入沒有完成。';
const noCode = '登入未回傳授權碼。';

describe('the callback address that comes back from the native command', () => {
  it.each([
    ['a single code', `${cb}?code=abc`, 'abc'],
    ['a code with white space kept as sent', `${cb}?code=%20abc`, ' abc'],
    ['a code beside other parameters', `${cb}?state=1&code=abc`, 'abc'],
    ['a code and an empty error', `${cb}?code=abc&error=`, incomplete],
    ['a code and a non-blank error', `${cb}?code=abc&error=server_error`, incomplete],
    ['an error other than access_denied', `${cb}?error=server_error`, incomplete],
    ['access_denied after another error (the first decides)', `${cb}?error=x&error=access_denied`, incomplete],
    ['the code twice', `${cb}?code=a&code=b`, noCode],
    ['a code that is a percent-encoded space', `${cb}?code=%20`, noCode],
    ['a code of "+" (a space in form decoding)', `${cb}?code=+`, noCode],
    ['no query', cb, noCode],
    ['an empty query', `${cb}?`, noCode],
    ['access_token beside the code', `${cb}?code=abc&access_token=t`, invalidCallback],
    ['ACCESS_TOKEN in capitals', `${cb}?code=abc&ACCESS_TOKEN=t`, invalidCallback],
    ['Refresh_Token in mixed case', `${cb}?code=abc&Refresh_Token=t`, invalidCallback],
    ['access_token written with long s (Unicode case folding)', `${cb}?code=abc&acce%C5%BF%C5%BF_token=t`, invalidCallback],
    ['provider_refresh_token', `${cb}?code=abc&provider_refresh_token=t`, invalidCallback],
    ['another host', 'app.quillmere.reader://evil/callback?code=abc', invalidCallback],
    ['another scheme', 'other.app://auth/callback?code=abc', invalidCallback],
    ['another path', 'app.quillmere.reader://auth/callback2?code=abc', invalidCallback],
    ['a port', 'app.quillmere.reader://auth:1/callback?code=abc', invalidCallback],
    ['user information', 'app.quillmere.reader://me@auth/callback?code=abc', invalidCallback],
    ['an empty fragment (refused natively, an empty fragment here)', `${cb}?code=abc#`, 'abc'],
    ['a fragment', `${cb}?code=abc#frag`, invalidCallback],
    ['an https address', 'https://auth.quillmere.app/callback?code=abc', invalidCallback],
    ['not an address', 'auth/callback?code=abc', invalidCallback],
  ])('%s', (_case, address, outcome) => {
    const parse = () => parseAuthCallback(address, cb);
    if (outcome === 'abc' || outcome === ' abc') expect(parse()).toBe(outcome);
    else expect(parse).toThrow(outcome);
  });

  it('ends silently as cancelled when the only parameter is error=access_denied', () => {
    expect(() => parseAuthCallback(`${cb}?error=access_denied`, cb)).toThrow(SocialSignInCancelledError);
    expect(() => parseAuthCallback(`${cb}?error=access_denied&error_description=User+denied`, cb)).toThrow(SocialSignInCancelledError);
  });
});
