// A study tool that failed because nobody is signed in: the tool's own failure line, the reason,
// and the way to sign in. Shown in place of the tool's plain failure when its error says so.
import type { ReactNode } from 'react';
import './sheets.css';

export const signInNoticeText = '目前沒有登入帳號；登入後即可使用雲端 AI 產生這些內容。';

export interface SignInNoticeProps {
  /** The tool's own failure text, kept as its first line. */
  failure: string;
  onSignIn: () => void;
  /** The tool's own further actions, beside the sign-in. */
  children?: ReactNode;
}

export function SignInNotice({ failure, onSignIn, children }: SignInNoticeProps) {
  return (
    <div className="sign-in-notice" role="alert">
      <p className="sign-in-notice-failure">{failure}</p>
      <p className="sign-in-notice-reason">{signInNoticeText}</p>
      <div className="sign-in-notice-actions">
        <button type="button" className="primary-button" onClick={onSignIn}>
          登入
        </button>
        {children}
      </div>
    </div>
  );
}
