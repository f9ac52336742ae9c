// The account panel's state and flows: sign-in by a social provider, an e-mail link or a password,
// sign-out and account deletion, each with its status text. The component renders the state and
// calls these actions; one operation runs at a time (busy), the mode switch excepted.
import type { AccountServices } from '../session/accountServices';
import type { AuthSession, AuthUser } from '../session/authRecords';
import { InvalidCredentialsError, SocialSignInCancelledError } from '../accountErrors';

export type AccountPanelServices = Pick<
  AccountServices,
  | 'getCurrentUser'
  | 'googleSignInOffered'
  | 'appleSignInOffered'
  | 'signInWithGoogle'
  | 'signInWithApple'
  | 'signInWithEmail'
  | 'signInWithPassword'
  | 'clearStoredSession'
  | 'deleteAccount'
>;

export const panelMessages = {
  appleFailed: 'Apple 登入失敗，請稍後再試。',
  googleFailed: 'Google 登入失敗，請稍後再試。',
  invalidEmail: '請輸入有效的電子郵件地址。',
  verifying: '正在驗證電子郵件…',
  linkSent: '登入連結已寄出，請到信箱開啟。',
  signInFailed: '登入失敗，請稍後再試。',
  signedIn: '已登入，可以繼續閱讀。',
  signedOut: '已成功登出。',
  deleting: '正在永久刪除帳號與清除個人資料…',
  deleted: '帳號刪除完成。',
  deleteFailed: '帳號刪除過程發生錯誤，請稍後再試。',
} as const;

/** How long the panel stays after a password sign-in or a sign-out, and after a deletion. */
export const CLOSE_AFTER_SIGN_IN_MS = 800;
export const CLOSE_AFTER_DELETION_MS = 1_200;

export interface AccountPanelState {
  user: AuthUser | null;
  email: string;
  password: string;
  passwordMode: boolean;
  busy: boolean;
  confirmingDeletion: boolean;
  status?: string;
}

export const initialPanelState: AccountPanelState = {
  user: null,
  email: '',
  password: '',
  passwordMode: false,
  busy: false,
  confirmingDeletion: false,
};

export interface AccountPanelEffects {
  services: AccountPanelServices;
  onSessionChange(user: AuthUser | null): void;
  /** The panel closes by itself. */
  close(): void;
  setTimer?: (run: () => void, ms: number) => unknown;
}

export interface AccountPanel {
  readonly state: AccountPanelState;
  /** The panel opened: the current user is asked again. */
  opened(): Promise<void>;
  setEmail(email: string): void;
  setPassword(password: string): void;
  toggleMode(): void;
  socialSignIn(provider: 'google' | 'apple'): Promise<void>;
  submit(): Promise<void>;
  signOut(): void;
  askDeletion(): void;
  cancelDeletion(): void;
  confirmDeletion(): Promise<void>;
}

export function createAccountPanel(effects: AccountPanelEffects, publish: (state: AccountPanelState) => void): AccountPanel {
  const { services } = effects;
  const later = effects.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  let state = initialPanelState;
  const set = (changes: Partial<AccountPanelState>) => {
    state = { ...state, ...changes };
    publish(state);
  };

  const signedIn = (session: AuthSession) => {
    set({ user: session.user });
    effects.onSessionChange(session.user);
  };

  const closeLater = (ms: number, changes: Partial<AccountPanelState> = {}) =>
    later(() => {
      set(changes);
      effects.close();
    }, ms);

  const afterPasswordLikeSignIn = (session: AuthSession) => {
    signedIn(session);
    set({ status: panelMessages.signedIn });
    closeLater(CLOSE_AFTER_SIGN_IN_MS, { busy: false });
  };

  async function emailLink() {
    const email = state.email.trim();
    if (!email || !email.includes('@')) {
      set({ status: panelMessages.invalidEmail });
      return;
    }
    set({ busy: true, status: panelMessages.verifying });
    try {
      const session: AuthSession | null = await services.signInWithEmail(state.email);
      if (session) afterPasswordLikeSignIn(session);
      else set({ busy: false, status: panelMessages.linkSent });
    } catch {
      set({ busy: false, status: panelMessages.signInFailed });
    }
  }

  async function password() {
    set({ busy: true, status: undefined });
    try {
      afterPasswordLikeSignIn(await services.signInWithPassword(state.email, state.password));
    } catch (error) {
      set({ busy: false, status: error instanceof InvalidCredentialsError ? error.message : panelMessages.signInFailed });
    }
  }

  return {
    get state() {
      return state;
    },
    async opened() {
      const user = await services.getCurrentUser().catch(() => null);
      set({ user });
    },
    setEmail: (email) => set({ email }),
    setPassword: (value) => set({ password: value }),
    toggleMode: () => set({ passwordMode: !state.passwordMode, status: undefined }),
    async socialSignIn(provider) {
      if (state.busy) return;
      set({ busy: true, status: undefined });
      try {
        const session = await (provider === 'google' ? services.signInWithGoogle() : services.signInWithApple());
        set({ busy: false });
        if (session) {
          signedIn(session);
          effects.close();
        }
      } catch (error) {
        set({ busy: false });
        if (error instanceof SocialSignInCancelledError) return;
        set({ status: provider === 'google' ? panelMessages.googleFailed : panelMessages.appleFailed });
      }
    },
    submit() {
      if (state.busy) return Promise.resolve();
      return state.passwordMode ? password() : emailLink();
    },
    signOut() {
      void services.clearStoredSession().catch(() => undefined);
      set({ user: null, status: panelMessages.signedOut });
      effects.onSessionChange(null);
      closeLater(CLOSE_AFTER_SIGN_IN_MS);
    },
    askDeletion: () => set({ confirmingDeletion: true }),
    cancelDeletion: () => set({ confirmingDeletion: false }),
    async confirmDeletion() {
      if (state.busy) return;
      set({ busy: true, status: panelMessages.deleting });
      try {
        await services.deleteAccount();
      } catch {
        set({ busy: false, status: panelMessages.deleteFailed });
        return;
      }
      set({ user: null, confirmingDeletion: false, status: panelMessages.deleted });
      effects.onSessionChange(null);
      closeLater(CLOSE_AFTER_DELETION_MS, { busy: false });
    },
  };
}
