// The account panel: what the shell mounts to sign in, sign out and delete the account.
export { AuthOverlay } from './AuthOverlay';
export { AuthOverlayView, type AuthOverlayProps, type AuthOverlayViewProps } from './AuthOverlayView';
export { SocialSignInButtons, type SocialSignInButtonsProps } from './SocialSignInButtons';
export type { AccountPanelServices } from './accountPanel';
