// Whether the reader has dismissed the reading tools hint, kept in local storage across launches.
import { safeLocalStorage } from '../../store/database/localStore';

export const TOOLS_HINT_KEY = 'quillmere-tools-hint-v1';
const DISMISSED = 'dismissed';

/** True only when the stored value is "dismissed"; a failing read counts as not dismissed. */
export function isToolsHintDismissed(): boolean {
  try {
    return safeLocalStorage()?.getItem(TOOLS_HINT_KEY) === DISMISSED;
  } catch {
    return false;
  }
}

/** Stores the dismissal; a failing write is ignored (the hint then stays hidden until the next mount). */
export function rememberToolsHintDismissed(): void {
  try {
    safeLocalStorage()?.setItem(TOOLS_HINT_KEY, DISMISSED);
  } catch {
    // Nothing to keep: the caller hides the hint for this mount either way.
  }
}
