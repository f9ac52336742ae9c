// What the rest of the program asks of the authentication module, built over one client and its
// sign-in flows: the module builds it once at load, and a test builds it over a stand-in service.
import type { AuthClient } from './authClient';
import { toAuthSession, toAuthUser, type AuthSession, type AuthUser } from './authRecords';
import { deleteAccount, type AccountDatabaseNames } from '../deletion/accountDeletion';
import type { SignInFlows } from '../signIn/signInFlows';

export interface AccountServices {
  loadStoredSession(): Promise<AuthSession | null>;
  getCurrentUser(): Promise<AuthUser | null>;
  getAccessToken(): Promise<string | null>;
  signInWithGoogle: SignInFlows['signInWithGoogle'];
  signInWithApple: SignInFlows['signInWithApple'];
  signInWithEmail: SignInFlows['signInWithEmail'];
  signInWithPassword: SignInFlows['signInWithPassword'];
  exchangeIdentityToken: SignInFlows['exchangeIdentityToken'];
  googleSignInOffered: SignInFlows['googleSignInOffered'];
  appleSignInOffered: SignInFlows['appleSignInOffered'];
  /** Sign-out: never fails locally. */
  clearStoredSession(): Promise<void>;
  deleteAccount(): Promise<void>;
}

export interface AccountServicesOptions {
  factory?: IDBFactory;
  /** The databases other subsystems keep for an account, deleted with it. */
  otherDatabases?: AccountDatabaseNames;
}

export function createAccountServices(client: AuthClient, flows: SignInFlows, { factory, otherDatabases }: AccountServicesOptions = {}): AccountServices {
  return {
    async loadStoredSession() {
      const session = await client.currentSession();
      return session ? toAuthSession(session) : null;
    },
    async getCurrentUser() {
      const session = await client.currentSession();
      return session ? toAuthUser(session.user) : null;
    },
    async getAccessToken() {
      return (await client.currentSession())?.access_token ?? null;
    },
    signInWithGoogle: flows.signInWithGoogle,
    signInWithApple: flows.signInWithApple,
    signInWithEmail: flows.signInWithEmail,
    signInWithPassword: flows.signInWithPassword,
    exchangeIdentityToken: flows.exchangeIdentityToken,
    googleSignInOffered: flows.googleSignInOffered,
    appleSignInOffered: flows.appleSignInOffered,
    clearStoredSession: () => client.signOut(),
    deleteAccount: () => deleteAccount(client, factory, otherDatabases),
  };
}
