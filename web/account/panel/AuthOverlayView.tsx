// The account panel over given account services: the sign-in form for a reader who is signed out,
// the account card with sign-out and deletion for one who is signed in.
import { useEffect, useLayoutEffect, useRef, useState, type FormEvent } from 'react';
import { EnvelopeSimple, LockSimple, ShieldWarning, SignOut, Trash, User, X } from '@phosphor-icons/react';
import { useEscapeToClose, useBackdropDismiss, trapFocusInSheet } from '../../app';
import type { AuthUser } from '../session/authRecords';
import { createAccountPanel, initialPanelState, type AccountPanelServices, type AccountPanelState, type AccountPanel } from './accountPanel';
import { SocialSignInButtons } from './SocialSignInButtons';
import '../../app/buttons.css';
import './accountPanel.css';

export interface AuthOverlayProps {
  isOpen: boolean;
  onClose: () => void;
  onSessionChange?: (user: AuthUser | null) => void;
}

export interface AuthOverlayViewProps extends AuthOverlayProps {
  account: AccountPanelServices;
}

function SignedOutView({ panel, state, account }: { panel: AccountPanel; state: AccountPanelState; account: AccountPanelServices }) {
  const appleOffered = account.appleSignInOffered();
  const googleOffered = account.googleSignInOffered();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void panel.submit();
  };
  return (
    <div className="auth-login-view">
      {appleOffered || googleOffered ? (
        <>
          <SocialSignInButtons
            appleOffered={appleOffered}
            googleOffered={googleOffered}
            disabled={state.busy}
            onAppleSignIn={() => void panel.socialSignIn('apple')}
            onGoogleSignIn={() => void panel.socialSignIn('google')}
          />
          <div className="auth-divider">
            <span>或使用電子郵件</span>
          </div>
        </>
      ) : null}
      <form className="auth-email-form" onSubmit={submit}>
        <div className="auth-input-wrap">
          <EnvelopeSimple size={18} className="input-icon" aria-hidden="true" />
          <input
            type="email"
            autoComplete="email"
            required
            placeholder="請輸入您的 Email (如 reader@example.com)"
            value={state.email}
            onChange={(event) => panel.setEmail(event.target.value)}
          />
        </div>
        {state.passwordMode ? (
          <div className="auth-input-wrap">
            <LockSimple size={18} className="input-icon" aria-hidden="true" />
            <input
              type="password"
              autoComplete="current-password"
              required
              placeholder="密碼"
              value={state.password}
              onChange={(event) => panel.setPassword(event.target.value)}
            />
          </div>
        ) : null}
        <button type="submit" className="primary-button email-submit-btn" disabled={state.busy}>
          {state.passwordMode ? '登入' : '以電子郵件登入 / 註冊'}
        </button>
      </form>
      <button type="button" className="quiet-button auth-password-toggle" onClick={() => panel.toggleMode()}>
        {state.passwordMode ? '改用登入連結' : '改用密碼登入'}
      </button>
      {state.status ? <p className="auth-status-toast" role="status">{state.status}</p> : null}
    </div>
  );
}

function SignedInView({ panel, state, user }: { panel: AccountPanel; state: AccountPanelState; user: AuthUser }) {
  return (
    <div className="auth-profile-view">
      <div className="auth-user-card">
        <span className="auth-avatar-circle" aria-hidden="true">
          {user.displayName ? [...user.displayName][0].toUpperCase() : <User size={24} />}
        </span>
        <div className="auth-user-info">
          <p className="auth-user-name">
            <strong>{user.displayName || 'Quillmere 使用者'}</strong>
            <span className="auth-provider-badge">{`${user.provider.toUpperCase()} 登入`}</span>
          </p>
          <p className="auth-user-email">{user.email || '無電子郵件'}</p>
        </div>
      </div>
      {state.status ? <p className="auth-status-toast" role="status">{state.status}</p> : null}
      {state.confirmingDeletion ? (
        <div className="auth-delete-confirm-box">
          <p className="confirm-icon-title">
            <ShieldWarning size={20} weight="fill" color="#dc2626" aria-hidden="true" />
            <strong>確定要永久刪除此帳號嗎？</strong>
          </p>
          <p className="confirm-desc">
            此操作將<strong>刪除</strong>帳號與相關資料。這個動作無法復原。
          </p>
          <div className="confirm-actions">
            <button type="button" className="danger-button" disabled={state.busy} onClick={() => void panel.confirmDeletion()}>
              確認永久刪除
            </button>
            <button type="button" className="quiet-button" disabled={state.busy} onClick={() => panel.cancelDeletion()}>
              取消
            </button>
          </div>
        </div>
      ) : null}
      <div className="auth-actions-group">
        <button type="button" className="secondary-button" disabled={state.busy} onClick={() => panel.signOut()}>
          <SignOut size={16} aria-hidden="true" /> 登出帳號
        </button>
        {state.confirmingDeletion ? null : (
          <button type="button" className="delete-account-btn" disabled={state.busy} onClick={() => panel.askDeletion()}>
            <Trash size={16} aria-hidden="true" /> 永久刪除帳號與個人資料 (Delete Account)
          </button>
        )}
      </div>
    </div>
  );
}

export function AuthOverlayView({ isOpen, onClose, onSessionChange, account }: AuthOverlayViewProps) {
  const latest = useRef({ onClose, onSessionChange });
  useEffect(() => {
    latest.current = { onClose, onSessionChange };
  });
  const [state, setState] = useState<AccountPanelState>(initialPanelState);
  const [panel] = useState(() =>
    createAccountPanel(
      {
        services: account,
        onSessionChange: (user) => latest.current.onSessionChange?.(user),
        close: () => latest.current.onClose(),
      },
      setState,
    ),
  );
  const dialog = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (isOpen) void panel.opened();
  }, [isOpen, panel]);
  useEscapeToClose(isOpen, onClose);
  const backdrop = useBackdropDismiss(onClose);
  useLayoutEffect(() => {
    if (!isOpen || !dialog.current) return;
    return trapFocusInSheet(dialog.current);
  }, [isOpen]);

  if (!isOpen) return null;
  const { user } = state;
  return (
    <div className="auth-overlay" role="dialog" aria-modal="true" aria-label="會員與帳號管理" {...backdrop}>
      <div className="auth-dialog" ref={dialog} tabIndex={-1}>
        <header className="auth-header">
          <div className="auth-title-group">
            <User size={20} weight="bold" aria-hidden="true" />
            <h2>{user ? '帳號' : '登入 Quillmere'}</h2>
          </div>
          <button type="button" className="icon-button" aria-label="關閉視窗" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </header>
        <div className="auth-body">
          {user ? <SignedInView panel={panel} state={state} user={user} /> : <SignedOutView panel={panel} state={state} account={account} />}
        </div>
      </div>
    </div>
  );
}
