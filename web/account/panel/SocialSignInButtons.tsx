// The social sign-in buttons. The vendors' artwork is not shipped with this program, so each is a
// plain button in the vendor's colours that reads its own name.
export interface SocialSignInButtonsProps {
  appleOffered: boolean;
  googleOffered: boolean;
  disabled: boolean;
  onAppleSignIn: () => void;
  onGoogleSignIn: () => void;
}

export function SocialSignInButtons({ appleOffered, googleOffered, disabled, onAppleSignIn, onGoogleSignIn }: SocialSignInButtonsProps) {
  if (!appleOffered && !googleOffered) return null;
  return (
    <div className="social-sign-in-buttons">
      {appleOffered ? (
        <button type="button" className="social-sign-in-button social-sign-in-button--apple" disabled={disabled} onClick={onAppleSignIn}>
          使用 Apple 登入
        </button>
      ) : null}
      {googleOffered ? (
        <button type="button" className="social-sign-in-button social-sign-in-button--google" disabled={disabled} onClick={onGoogleSignIn}>
          使用 Google 帳號登入
        </button>
      ) : null}
    </div>
  );
}
