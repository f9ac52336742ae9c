// The companion mark; its brand form is the application icon, hidden from assistive technology.
import appIcon from '../../../icons/128x128.png';

export interface CompanionAvatarProps {
  variant: 'brand';
  size?: number;
}

export function CompanionAvatar({ size = 22 }: CompanionAvatarProps) {
  return <img className="companion-avatar-brand" src={appIcon} width={size} height={size} alt="" aria-hidden="true" />;
}
