// Marks set turned along a page's edge, outside its text: the characters of a binding line
// (装, 订, 线 down the margin of an exam sheet), one to a place and far apart. They guide the
// scissors or the stapler and are no part of the page's text.
import { characterCount } from './characterCount';
import type { PageTextLine, TextBox } from './pageTextLines';

/** A column of marks holds at least this many. */
const MIN_MARKS = 2;

function textLength(lines: readonly PageTextLine[]): number {
  return lines.reduce((sum, line) => sum + characterCount(line.text), 0);
}

function bounds(lines: readonly PageTextLine[]): TextBox | undefined {
  if (lines.length === 0) return undefined;
  return lines.reduce<TextBox>(
    (box, { page }) => ({
      left: Math.min(box.left, page.left),
      top: Math.min(box.top, page.top),
      right: Math.max(box.right, page.right),
      bottom: Math.max(box.bottom, page.bottom),
    }),
    { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity },
  );
}

function outside(box: TextBox, text: TextBox): boolean {
  return box.right <= text.left || box.left >= text.right || box.bottom <= text.top || box.top >= text.bottom;
}

/**
 * The page's lines, direction by direction (the page's own text first among them or not), without
 * the marks along its edges: lines of one character in a direction other than that of the page's
 * main text (the direction holding most of its characters), outside that text's box, two or more
 * in their direction.
 */
export function withoutMarginMarks(directions: readonly PageTextLine[][]): PageTextLine[][] {
  if (directions.length < 2) return [...directions];
  const main = directions.reduce((most, lines) => (textLength(lines) > textLength(most) ? lines : most));
  const text = bounds(main)!;
  return directions.map((lines) => {
    if (lines === main) return lines;
    const marks = lines.filter((line) => characterCount(line.text.trim()) === 1 && outside(line.page, text));
    if (marks.length < MIN_MARKS) return lines;
    const dropped = new Set(marks);
    return lines.filter((line) => !dropped.has(line));
  });
}
