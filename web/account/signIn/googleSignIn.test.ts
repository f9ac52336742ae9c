// Google and Apple sign-in through the desktop shell's native command, with a command that does
// what the native side does: open the authorisation address (the stand-in's authorize page on
// loopback) and hand back the address the page sends the sheet to.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AccountError, AuthServiceError, SocialSignInCancelledError } from '../accountErrors';
import { invokeMacSocialAuth, isMacDesktopShell, type ShellEnvironment } from './desktopShell';
import { codeChallengeOf } from './pkce';
import { createSignInFlows } from './signInFlows';
import { callbackUrl, expectNoSecretsLogged, useAuthHarness } from '../testing/authHarness';

const h = useAuthHarness();
afterEach(() => expectNoSecretsLogged(h));

const macUserAgent = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15';

/** Follows the stand-in's authorize page to the address it redirects to. */
async function followAuthorizePage(address: string): Promise<string> {
  const page = await (await fetch(address)).text();
  const target = /http-equiv="refresh" content="0;url=([^"]+)"/.exec(page)?.[1];
  if (!target) throw new Error(`no redirect on the authorize page: ${page}`);
  return target.replace(/&#(\d+);/g, (_m, code: string) => String.fromCharCode(Number(code)));
}

type NativeCommand = (args: Record<string, unknown>) => Promise<unknown>;

function desktop(command: NativeCommand, userAgent = macUserAgent) {
  const invoke = vi.fn(async (name: string, payload: unknown) => {
    expect(name).toBe('mac_social_auth');
    return command((payload as { args: Record<string, unknown> }).args);
  });
  return { nativeShellBridge: { invoke }, navigator: { userAgent } };
}

const throughAuthorizePage: NativeCommand = async (args) => ({ callbackUrl: await followAuthorizePage(args.authorizationUrl as string) });

function flowsIn(environment: ShellEnvironment, client = h.client()) {
  return { client, flows: createSignInFlows({ client, config: h.config, environment }) };
}

describe('Google sign-in in the Mac desktop shell', () => {
  it('signs in through the authorize page with PKCE and stores the session', async () => {
    const shell = desktop(throughAuthorizePage);
    const { client, flows } = flowsIn(shell);
    const session = await flows.signInWithGoogle();
    expect(session?.user).toMatchObject({ email: 'google.reader@quillmere.test', displayName: 'Google Reader', provider: 'google' });
    expect(client.readStoredSession()?.access_token).toBe(session?.accessToken);
    const { authorizationUrl, provider } = (shell.nativeShellBridge.invoke.mock.calls[0][1] as { args: { authorizationUrl: string; provider: string } }).args;
    expect(provider).toBe('google');
    const address = new URL(authorizationUrl);
    expect([...address.searchParams.keys()]).toEqual(['provider', 'redirect_to', 'code_challenge', 'code_challenge_method']);
    expect(address.searchParams.get('redirect_to')).toBe(callbackUrl);
    expect(address.searchParams.get('code_challenge_method')).toBe('s256');
    const exchange = h.standIn.log.find((entry) => entry.query.grant_type === 'pkce')!;
    const { code_verifier } = exchange.body as { code_verifier: string };
    expect(await codeChallengeOf(code_verifier)).toBe(address.searchParams.get('code_challenge'));
    expect(h.storage.getItem(`${client.storageKey}-code-verifier`)).toBeNull();
  });

  it.each([
    ['the reader cancels the sheet', async () => Promise.reject('social_sign_in_cancelled'), SocialSignInCancelledError, 'social sign-in cancelled'],
    ['the sheet times out', async () => Promise.reject('social_sign_in_timeout'), AccountError, '系統登入沒有完成，請再試一次。'],
    ['the command refuses the address', async () => Promise.reject('invalid_authorization_url'), AccountError, '系統登入沒有完成，請再試一次。'],
    ['the answer has no callback address', async () => ({}), AccountError, '登入未回傳授權碼。'],
    ['the answer\'s callback address is empty', async () => ({ callbackUrl: '' }), AccountError, '登入未回傳授權碼。'],
    ['the callback carries only error=access_denied', async () => ({ callbackUrl: `${callbackUrl}?error=access_denied` }), SocialSignInCancelledError, 'social sign-in cancelled'],
    ['the callback carries a code and an empty error', async () => ({ callbackUrl: `${callbackUrl}?code=abc&error=` }), AccountError, 'Google 登入沒有完成。'],
    ['the callback carries a token', async () => ({ callbackUrl: `${callbackUrl}?code=abc&access_token=sat_00` }), AccountError, '登入回傳網址無效。'],
    ['the callback is an address on another host', async () => ({ callbackUrl: 'https://evil.test/auth/callback?code=abc' }), AccountError, '登入回傳網址無效。'],
  ] as const)('yields no session when %s', async (_case, command, kind, message) => {
    const { client, flows } = flowsIn(desktop(command as NativeCommand));
    const failure = await flows.signInWithGoogle().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(kind);
    expect((failure as Error).message).toBe(message);
    expect(client.readStoredSession()).toBeNull();
    expect(h.standIn.log.some((entry) => entry.endpoint === 'token')).toBe(false);
  });

  it('ends silently when the reader denies access on the service', async () => {
    h.standIn.setAuthorizeOutcome({ kind: 'error', error: 'access_denied', description: 'The reader said no' });
    const { flows } = flowsIn(desktop(throughAuthorizePage));
    await expect(flows.signInWithGoogle()).rejects.toBeInstanceOf(SocialSignInCancelledError);
  });

  it('reports any other error of the service as not completed', async () => {
    h.standIn.setAuthorizeOutcome({ kind: 'error', error: 'server_error' });
    const { flows } = flowsIn(desktop(throughAuthorizePage));
    await expect(flows.signInWithGoogle()).rejects.toThrow('Google 登入沒有完成。');
  });

  it('never yields a session for a forged code that was issued for another challenge', async () => {
    const forged = h.standIn.issueAuthorizationCode(await codeChallengeOf('f'.repeat(112)), { email: 'intruder@quillmere.test' });
    const { client, flows } = flowsIn(desktop(async () => ({ callbackUrl: `${callbackUrl}?code=${forged}` })));
    const failure = await flows.signInWithGoogle().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AuthServiceError);
    expect(failure).toMatchObject({ serviceCode: 'bad_code_verifier' });
    expect(client.readStoredSession()).toBeNull();
    expect(h.storage.getItem(`${client.storageKey}-code-verifier`)).toBeNull();
  });

  it('fails when the code exchange answers without a session', async () => {
    h.standIn.fail('token', { kind: 'status', status: 200, body: {} });
    const { flows } = flowsIn(desktop(throughAuthorizePage));
    await expect(flows.signInWithGoogle()).rejects.toThrow('登入未建立工作階段。');
  });

  it('refuses a second sign-in while the first waits for the sheet, and the first still completes', async () => {
    let openSheet!: () => void;
    const sheet = new Promise<void>((resolve) => (openSheet = resolve));
    const { flows } = flowsIn(desktop(async (args) => {
      await sheet;
      return throughAuthorizePage(args);
    }));
    const first = flows.signInWithGoogle();
    await expect(flows.signInWithGoogle()).rejects.toThrow('登入正在進行中。');
    openSheet();
    await expect(first).resolves.toMatchObject({ user: { provider: 'google' } });
    await expect(flows.signInWithGoogle()).resolves.not.toBeNull();
  });
});

describe('the desktop shell check', () => {
  const bridge = { invoke: async () => ({}) };
  it.each([
    ['the command object and a Mac user agent', { nativeShellBridge: bridge, navigator: { userAgent: macUserAgent } }, true],
    ['the command object and "Mac OS X" alone', { nativeShellBridge: bridge, navigator: { userAgent: 'X (Mac OS X 10_15)' } }, true],
    ['the command object and our desktop shell\'s token', { nativeShellBridge: bridge, navigator: { userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 QuillmereDesktop/1.1.2' } }, true],
    ['the command object and a Linux user agent', { nativeShellBridge: bridge, navigator: { userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' } }, false],
    ['the command object and a look-alike token', { nativeShellBridge: bridge, navigator: { userAgent: 'Mozilla/5.0 (X11; Linux) NotQuillmereDesktop/1.0' } }, false],
    ['a plain browser on a Mac', { navigator: { userAgent: macUserAgent } }, false],
    ['a plain browser carrying the token', { navigator: { userAgent: 'Mozilla/5.0 QuillmereDesktop/1.1.2' } }, false],
    ['a command object without invoke', { nativeShellBridge: {}, navigator: { userAgent: macUserAgent } }, false],
  ])('%s: %s', (_case, environment, expected) => {
    expect(isMacDesktopShell(environment)).toBe(expected);
  });

  it('calls nothing outside the Mac desktop shell', async () => {
    const shell = desktop(throughAuthorizePage, 'Mozilla/5.0 (X11; Linux x86_64)');
    await expect(invokeMacSocialAuth({ provider: 'google' }, shell)).rejects.toThrow('Mac 登入目前無法使用。');
    await expect(flowsIn(shell).flows.signInWithGoogle()).rejects.toThrow('Mac 登入目前無法使用。');
    expect(shell.nativeShellBridge.invoke).not.toHaveBeenCalled();
  });

  it('offers Google only in the Mac desktop shell among desktop shells, and Apple only in a browser', () => {
    const offered = (environment: ShellEnvironment) => {
      const { flows } = flowsIn(environment);
      return [flows.googleSignInOffered(), flows.appleSignInOffered()];
    };
    expect(offered(desktop(throughAuthorizePage))).toEqual([true, false]);
    expect(offered(desktop(throughAuthorizePage, 'Mozilla/5.0 (X11; Linux x86_64)'))).toEqual([false, false]);
    expect(offered({ navigator: { userAgent: macUserAgent } })).toEqual([true, true]);
  });
});

describe('Apple sign-in through the native command', () => {
  it('sends the hashed nonce to the command and the raw nonce to the service', async () => {
    let hashed = '';
    const { flows } = flowsIn(desktop(async (args) => {
      hashed = args.nonce as string;
      return { idToken: h.standIn.issueIdentityToken('apple', { email: 'apple.reader@quillmere.test' }, hashed) };
    }));
    const session = await flows.signInWithApple();
    expect(hashed).toMatch(/^[0-9a-f]{64}$/);
    expect(session?.user).toMatchObject({ email: 'apple.reader@quillmere.test', provider: 'apple' });
    const request = h.standIn.log.find((entry) => entry.query.grant_type === 'id_token')!;
    expect(request.body).toMatchObject({ provider: 'apple', gotrue_meta_security: {} });
    expect((request.body as { nonce: string }).nonce).toMatch(/^[0-9a-f]{64}$/);
  });

  it('fails without an identity token, and when the service answers without a session', async () => {
    await expect(flowsIn(desktop(async () => ({}))).flows.signInWithApple()).rejects.toThrow('Apple 登入未回傳身分憑證。');
    h.standIn.fail('token', { kind: 'status', status: 200, body: {} });
    const token = h.standIn.issueIdentityToken('apple', { email: 'a@quillmere.test' });
    await expect(flowsIn(desktop(async () => ({ idToken: token }))).flows.signInWithApple()).rejects.toThrow('apple sign-in returned no session');
  });
});
