// An opening bracket that starts a line sets flush with the column, not half an em in. An engine
// that trims punctuation does it itself (text-spacing-trim); for another (WebKitGTK) the brackets
// of prepared text (CjkText's .cjk-open) are looked at after layout, before its lines are read
// (measureLines), and each one standing at its passage's left edge is set at half width.
const LINE_START = 'cjk-line-start';

/** Whether this engine trims an opening bracket at a line's start by itself. */
export function trimsLineStarts(): boolean {
  return typeof CSS !== 'undefined' && CSS.supports('text-spacing-trim', 'trim-start');
}

function startsLine(bracket: HTMLElement, root: HTMLElement): boolean {
  const block = bracket.closest<HTMLElement>('[data-reading-text]') ?? root;
  const mark = bracket.getClientRects()[0];
  if (!mark) return false;
  const edge = block.getBoundingClientRect().left + parseFloat(getComputedStyle(block).paddingLeft || '0');
  return Math.abs(mark.left - edge) < 1;
}

/**
 * Marks the opening brackets under `root` that start a line, and unmarks the others. They are
 * looked at in reading order, each after the ones before it are set: setting one at half width
 * moves the text after it, never the text before. A bracket that, at half width, would fit at the
 * end of the line before stays whole: an opening bracket never ends a line.
 */
export function markLineStartBrackets(root: HTMLElement): void {
  const brackets = [...root.querySelectorAll<HTMLElement>('.cjk-open')];
  for (const bracket of brackets) bracket.classList.remove(LINE_START);
  for (const bracket of brackets) {
    if (!startsLine(bracket, root)) continue;
    bracket.classList.add(LINE_START);
    if (!startsLine(bracket, root)) bracket.classList.remove(LINE_START);
  }
}
