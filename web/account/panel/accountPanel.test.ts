import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InvalidCredentialsError, SocialSignInCancelledError } from '../accountErrors';
import type { AuthSession, AuthUser } from '../session/authRecords';
import { CLOSE_AFTER_DELETION_MS, CLOSE_AFTER_SIGN_IN_MS, createAccountPanel, panelMessages, type AccountPanelServices } from './accountPanel';

const user: AuthUser = { userId: 'u1', email: 'a@b.c', displayName: '', provider: 'email', createdAt: '2026-01-01T00:00:00Z' };
const session: AuthSession = { user, accessToken: 't', expiresAt: '2027-01-01T00:00:00Z' };

function setup(services: Partial<AccountPanelServices> = {}) {
  const changes: (AuthUser | null)[] = [];
  const close = vi.fn();
  const panel = createAccountPanel(
    {
      services: {
        getCurrentUser: async () => null,
        googleSignInOffered: () => true,
        appleSignInOffered: () => false,
        signInWithGoogle: async () => session,
        signInWithApple: async () => session,
        signInWithEmail: async () => null,
        signInWithPassword: async () => session,
        clearStoredSession: async () => undefined,
        deleteAccount: async () => undefined,
        ...services,
      },
      onSessionChange: (next) => changes.push(next),
      close,
    },
    () => undefined,
  );
  return { panel, changes, close };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('account panel', () => {
  it.each<[string, () => Promise<AuthSession>, string]>([
    ['wrong credentials', () => Promise.reject(new InvalidCredentialsError()), '帳號或密碼不正確'],
    ['any other failure', () => Promise.reject(new Error('network')), panelMessages.signInFailed],
  ])('a password sign-in with %s shows its text', async (_, signIn, text) => {
    const { panel, changes } = setup({ signInWithPassword: signIn });
    panel.toggleMode();
    await panel.submit();
    expect(panel.state).toMatchObject({ busy: false, status: text });
    expect(changes).toEqual([]);
  });

  it('a password sign-in reports the user at once and closes 800 ms later', async () => {
    const signIn = vi.fn(async () => session);
    const { panel, changes, close } = setup({ signInWithPassword: signIn });
    panel.toggleMode();
    panel.setEmail(' Reader@Example.com ');
    panel.setPassword('pw');
    await panel.submit();
    expect(signIn).toHaveBeenCalledWith(' Reader@Example.com ', 'pw');
    expect(changes).toEqual([user]);
    expect(panel.state).toMatchObject({ busy: true, status: panelMessages.signedIn, user });
    vi.advanceTimersByTime(CLOSE_AFTER_SIGN_IN_MS);
    expect(close).toHaveBeenCalledOnce();
    expect(panel.state.busy).toBe(false);
  });

  it.each([
    ['   ', panelMessages.invalidEmail, false],
    ['no-at-sign', panelMessages.invalidEmail, false],
    ['reader@example.com', panelMessages.linkSent, true],
  ])('the e-mail link for %j', async (email, text, sent) => {
    const send = vi.fn(async () => null);
    const { panel } = setup({ signInWithEmail: send });
    panel.setEmail(email);
    await panel.submit();
    expect(panel.state.status).toBe(text);
    expect(send).toHaveBeenCalledTimes(sent ? 1 : 0);
  });

  it.each<[string, Error, string | undefined]>([
    ['cancelled', new SocialSignInCancelledError(), undefined],
    ['failed', new Error('timeout'), panelMessages.googleFailed],
  ])('a Google sign-in that was %s', async (_, error, text) => {
    const { panel, close } = setup({ signInWithGoogle: () => Promise.reject(error) });
    await panel.socialSignIn('google');
    expect(panel.state).toMatchObject({ busy: false, status: text });
    expect(close).not.toHaveBeenCalled();
  });

  it('a Google sign-in closes at once', async () => {
    const { panel, close, changes } = setup();
    await panel.socialSignIn('google');
    expect(changes).toEqual([user]);
    expect(close).toHaveBeenCalledOnce();
  });

  it('sign-out reports no user and closes 800 ms later without waiting for the service', () => {
    const { panel, changes, close } = setup({ clearStoredSession: () => new Promise(() => undefined) });
    panel.signOut();
    expect(panel.state).toMatchObject({ user: null, status: panelMessages.signedOut, busy: false });
    expect(changes).toEqual([null]);
    vi.advanceTimersByTime(CLOSE_AFTER_SIGN_IN_MS);
    expect(close).toHaveBeenCalledOnce();
  });

  it('deletion: success closes 1,200 ms later; a refusal keeps the confirmation', async () => {
    const refused = setup({ deleteAccount: () => Promise.reject(new Error('500')) });
    await refused.panel.opened();
    refused.panel.askDeletion();
    await refused.panel.confirmDeletion();
    expect(refused.panel.state).toMatchObject({ busy: false, confirmingDeletion: true, status: panelMessages.deleteFailed });
    expect(refused.changes).toEqual([]);

    const done = setup({ getCurrentUser: async () => user });
    await done.panel.opened();
    done.panel.askDeletion();
    await done.panel.confirmDeletion();
    expect(done.panel.state).toMatchObject({ user: null, busy: true, confirmingDeletion: false, status: panelMessages.deleted });
    expect(done.changes).toEqual([null]);
    vi.advanceTimersByTime(CLOSE_AFTER_DELETION_MS - 1);
    expect(done.close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(done.close).toHaveBeenCalledOnce();
  });
});
