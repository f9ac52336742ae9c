import { median } from './median';
import { CJK_CHAR } from './scripts';

/** A run of text with its box; y grows downwards. */
export interface PositionedFragment {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** One line of the reading order with the box that covers its fragments. */
export interface PositionedLine {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface LineGroup extends Box {
  fragments: PositionedFragment[];
}

const FULL_WIDTH_SHARE = 0.68;
const LEFT_SIDE_SHARE = 0.46;
const COLUMN_OFFSET_SHARE = 0.24;
const REACH_WIDTH_SHARE = 0.06;
const REACH_HEIGHT_FACTOR = 1.05;
const CENTRE_DISTANCE_FACTOR = 0.55;
const SPACE_GAP_FACTOR = 0.08;

const CLOSING_MARK_START = /^[,.;:!?%\])}，。；：！？、]/u;
const OPENING_MARK_END = /[(\[{（「『《]$/u;
const CJK_END = new RegExp(`${CJK_CHAR.source}$`, 'u');
const CJK_START = new RegExp(`^${CJK_CHAR.source}`, 'u');

function isUsable(fragment: PositionedFragment): boolean {
  return fragment.text.trim() !== '' && fragment.right > fragment.left && fragment.bottom > fragment.top;
}

function byTopThenLeft(a: Box, b: Box): number {
  return a.top - b.top || a.left - b.left;
}

function centre(box: Box): number {
  return (box.top + box.bottom) / 2;
}

function groupIntoLines(fragments: PositionedFragment[], width: number): LineGroup[] {
  const usable = fragments.filter(isUsable).sort(byTopThenLeft);
  const m = Math.max(1, median(usable.map((f) => f.bottom - f.top)));
  const reach = Math.min(REACH_WIDTH_SHARE * width, REACH_HEIGHT_FACTOR * m);
  const lines: LineGroup[] = [];
  for (const fragment of usable) {
    let best: LineGroup | undefined;
    let bestDistance = Infinity;
    for (const line of lines) {
      const overlap = Math.min(line.bottom, fragment.bottom) - Math.max(line.top, fragment.top);
      const distance = Math.abs(centre(line) - centre(fragment));
      if (overlap <= 0 && distance > CENTRE_DISTANCE_FACTOR * m) continue;
      const gap = Math.max(fragment.left - line.right, line.left - fragment.right, 0);
      if (gap > reach) continue;
      if (distance < bestDistance) {
        best = line;
        bestDistance = distance;
      }
    }
    if (best) {
      best.fragments.push(fragment);
      best.left = Math.min(best.left, fragment.left);
      best.top = Math.min(best.top, fragment.top);
      best.right = Math.max(best.right, fragment.right);
      best.bottom = Math.max(best.bottom, fragment.bottom);
    } else {
      lines.push({ ...pickBox(fragment), fragments: [fragment] });
    }
  }
  return lines.sort(byTopThenLeft);
}

function pickBox(box: Box): Box {
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
}

function orderRun(run: LineGroup[], width: number): LineGroup[] {
  const leftSide = run.filter((line) => line.left < LEFT_SIDE_SHARE * width);
  const rightSide = run.filter((line) => line.left >= LEFT_SIDE_SHARE * width);
  const isTwoColumns =
    leftSide.length >= 2 &&
    rightSide.length >= 2 &&
    median(rightSide.map((l) => l.left)) - median(leftSide.map((l) => l.left)) > COLUMN_OFFSET_SHARE * width;
  if (!isTwoColumns) return [...run].sort(byTopThenLeft);
  return [...leftSide.sort(byTopThenLeft), ...rightSide.sort(byTopThenLeft)];
}

function orderColumns(lines: LineGroup[], width: number): LineGroup[] {
  const ordered: LineGroup[] = [];
  let run: LineGroup[] = [];
  for (const line of lines) {
    if (line.right - line.left >= FULL_WIDTH_SHARE * width) {
      ordered.push(...orderRun(run, width), line);
      run = [];
    } else {
      run.push(line);
    }
  }
  ordered.push(...orderRun(run, width));
  return ordered;
}

function needsSpace(previous: string, next: string, gap: number, lineHeight: number): boolean {
  return (
    gap > SPACE_GAP_FACTOR * lineHeight &&
    !CLOSING_MARK_START.test(next) &&
    !OPENING_MARK_END.test(previous) &&
    !(CJK_END.test(previous) && CJK_START.test(next))
  );
}

function lineText(line: LineGroup): string {
  const lineHeight = Math.max(1, line.bottom - line.top);
  const fragments = [...line.fragments].sort((a, b) => a.left - b.left || a.top - b.top);
  let text = '';
  fragments.forEach((fragment, index) => {
    const piece = fragment.text.replace(/\s+/gu, ' ').trim();
    if (piece === '') return;
    if (text === '') {
      text = piece;
      return;
    }
    const gap = fragment.left - fragments[index - 1].right;
    text += needsSpace(text, piece, gap, lineHeight) ? ` ${piece}` : piece;
  });
  return text;
}

/** Groups fragments into lines and returns them in reading order (columns, full-width lines). */
export function orderPositionedTextLines(fragments: readonly PositionedFragment[], width: number): PositionedLine[] {
  if (!(width > 0)) throw new RangeError('Page width must be positive');
  const lines = orderColumns(groupIntoLines([...fragments], width), width);
  const result: PositionedLine[] = [];
  for (const line of lines) {
    const text = lineText(line);
    if (text !== '') result.push({ text, ...pickBox(line) });
  }
  return result;
}

const SPACE_BEFORE_CLOSING = /\s+(?=[,.;:!?%\])}，。；：！？、])/gu;
const SPACE_AFTER_FULL_WIDTH_OPENING = /(?<=[（「『《])\s+/gu;
const SPACE_BETWEEN_CJK = new RegExp(`(?<=${CJK_CHAR.source})\\s+(?=${CJK_CHAR.source})`, 'gu');

/** Orders the fragments of a selection and joins them into one quotable text. */
export function orderSelectionFragments(
  fragments: readonly PositionedFragment[],
  width: number,
): { text: string; lines: string[] } {
  const lines = orderPositionedTextLines(fragments, width).map((line) => line.text);
  const text = lines
    .join(' ')
    .replace(SPACE_BEFORE_CLOSING, '')
    .replace(SPACE_AFTER_FULL_WIDTH_OPENING, '')
    .replace(SPACE_BETWEEN_CJK, '')
    .trim();
  return { text, lines };
}
