// The shell's window-level keys and drops: the three shortcuts (off while any sheet, modal or the
// account panel is open) and the PDF drop target.

export type ShortcutAction = 'open-file' | 'settings' | 'account';

export interface ShortcutKeyEvent {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
}

const macPlatform = /Mac|iPod|iPhone|iPad/i;

export function usesCommandKey(platform: string): boolean {
  return macPlatform.test(platform);
}

/** Whether a sheet, a modal dialog or the account panel is open over the shell. */
export function overlayIsOpen(document: Document): boolean {
  return document.querySelector('.reader-sheet-portal, [role="dialog"], [aria-modal="true"]') !== null;
}

const shortcutKeys: Readonly<Record<string, ShortcutAction>> = { o: 'open-file', ',': 'settings', u: 'account' };

/** The shell's action for a key press, if any. */
export function shortcutFor(event: ShortcutKeyEvent, platform: string, overlayOpen: boolean): ShortcutAction | undefined {
  if (overlayOpen) return undefined;
  const modifier = usesCommandKey(platform) ? event.metaKey : event.ctrlKey;
  if (!modifier || !Object.hasOwn(shortcutKeys, event.key)) return undefined;
  return shortcutKeys[event.key];
}

/** The first dropped file when it is a PDF by its type or by its name in any case. */
export function droppedPdf(files: ArrayLike<File> | null | undefined): File | undefined {
  const file = files?.[0];
  if (!file) return undefined;
  return file.type === 'application/pdf' || /\.pdf$/i.test(file.name) ? file : undefined;
}

/** The file name shown on the opening card: without a final ".pdf" in any case. */
export function openingCardTitle(fileName: string): string {
  return fileName.replace(/\.pdf$/i, '');
}

/** The compact bar's title: without its final extension, cut before the first ":" or ",". */
export function compactTitle(title: string): string {
  const bare = title.replace(/\.[A-Za-z0-9]{1,5}$/, "");
  return bare.split(/[:,]/, 1)[0]!.trim() || bare;
}
