// A label of the shell's hidden file input that also behaves as a button: it takes focus and
// opens the picker on Enter and Space, as a click on it does.
import type { KeyboardEvent, ReactNode } from 'react';

export interface FilePickerLabelProps {
  fileInputId: string;
  onChoosePdf: () => void;
  className?: string;
  children: ReactNode;
}

export function FilePickerLabel({ fileInputId, onChoosePdf, className, children }: FilePickerLabelProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLLabelElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    onChoosePdf();
  };
  return (
    <label htmlFor={fileInputId} className={className} role="button" tabIndex={0} onKeyDown={onKeyDown}>
      {children}
    </label>
  );
}
