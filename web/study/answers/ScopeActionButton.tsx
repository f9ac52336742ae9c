// One entry of the reading assistant's scope and action menu.
import type { Icon } from '@phosphor-icons/react';

export interface ScopeActionButtonProps {
  icon: Icon;
  label: string;
  disabled?: boolean;
  active?: boolean;
  onChoose: () => void;
}

export function ScopeActionButton({ icon: Glyph, label, disabled = false, active = false, onChoose }: ScopeActionButtonProps) {
  return (
    <button
      type="button"
      className={`scope-action${active ? ' is-active' : ''}`}
      role="menuitemradio"
      aria-checked={active}
      disabled={disabled}
      onClick={onChoose}
    >
      <Glyph size={18} aria-hidden="true" />
      <span>{label}</span>
    </button>
  );
}
