// A short outcome (a saved note, an export) shown where the reader looks: at the foot of the
// window, above the reading surface, whatever is scrolled or hidden. Polite, never focused.
import './sheets.css';

export interface StatusToastProps {
  message: string | undefined;
}

export function StatusToast({ message }: StatusToastProps) {
  return message ? (
    <p className="status-toast" role="status">
      {message}
    </p>
  ) : null;
}
