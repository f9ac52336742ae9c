/** The warnings an EPUB import carries: short enough to read, each naming what was skipped. */

/** References longer than this (in UTF-16 units) are cut and end in "…". */
export const warningReferenceLimit = 80;

/** A reference cut to the limit at a code-point boundary, with "…" when it was longer. */
export function shortReference(reference: string): string {
  if (reference.length <= warningReferenceLimit) return reference;
  const cut = /[\uDC00-\uDFFF]/.test(reference[warningReferenceLimit]) ? warningReferenceLimit - 1 : warningReferenceLimit;
  return `${reference.slice(0, cut)}…`;
}

/** Warnings listed one by one; the rest are counted in one line. */
export const listedWarningLimit = 20;

/** The first warnings as they are, and one line counting the others, so that a book never opens under a wall of them. */
export function listedWarnings(warnings: readonly string[]): string[] {
  if (warnings.length <= listedWarningLimit) return [...warnings];
  const rest = warnings.length - listedWarningLimit;
  return [...warnings.slice(0, listedWarningLimit), `另有 ${rest} 項 EPUB 資源或圖片無法使用，已略過。`];
}

export function imageWarning(path: string, reason: string): string {
  return `略過不支援的 EPUB 圖片「${shortReference(path)}」：${reason}`;
}

export function resourceWarning(reference: string, reason: string): string {
  return `略過無法使用的 EPUB 資源「${shortReference(reference)}」：${reason}`;
}
