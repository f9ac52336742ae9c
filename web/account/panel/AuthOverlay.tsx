// The account panel the shell mounts: the panel over this program's authentication module.
import { accountServices } from '../index';
import { AuthOverlayView, type AuthOverlayProps } from './AuthOverlayView';

export function AuthOverlay(props: AuthOverlayProps) {
  return <AuthOverlayView {...props} account={accountServices} />;
}
