// The numbers and marks a page draws around its text: a printer's rulers and registration marks, a
// chart's scale, numbers set in the margin beside the lines. Each stands as a line of its own,
// and read in place they would come before the page's title and between its paragraphs, as
// paragraphs or notes of one number each. Outside the text they are gathered, after the page's
// text, into one block kept as set.
import type { ContentBlock } from '../../store';
import { median } from './median';
import type { TextBox } from './pageTextLines';

const LETTER = /\p{L}/u;
/** Only numbers and marks, a few characters each: "5", "20 15 10", "+", "1 2 3 4 5 6 7 8 9". */
const MARKS = /^[\p{N}\p{P}\p{S}](?:[\p{N}\p{P}\p{S}]{0,3})(?:\s+[\p{N}\p{P}\p{S}]{1,4})*$/u;
/** So many marks outside a page's text make a drawing of them, not a stray number (a folio). */
const MIN_MARKS = 3;
/** Lines overlapping by this share of the smaller one's height stand on one row. */
const ROW_OVERLAP = 0.3;
/** Leaders at a line's end: a contents entry's title, whose page number stands apart on its row. */
const ENDS_IN_LEADERS = /(?:[.·•_…]\s*){3,}$/u;
/** The page numbers of one contents stand flush right within this share of the page's width. */
const NUMBER_ALIGNMENT = 0.015;

function bottomOf(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

function rightOf(block: ContentBlock): number {
  return block.rect.x + block.rect.width;
}

function isMarkLine(block: ContentBlock): boolean {
  return block.kind !== 'table' && block.kind !== 'caption' && MARKS.test(block.text.trim());
}

/** The box over a page's lines of words. */
function textExtent(page: readonly ContentBlock[]): TextBox | undefined {
  let found = false;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const block of page) {
    if (!LETTER.test(block.text)) continue;
    found = true;
    left = Math.min(left, block.rect.x);
    top = Math.min(top, block.rect.y);
    right = Math.max(right, rightOf(block));
    bottom = Math.max(bottom, bottomOf(block));
  }
  return found ? { left, top, right, bottom } : undefined;
}

function isOutside(block: ContentBlock, extent: TextBox): boolean {
  return rightOf(block) <= extent.left || block.rect.x >= extent.right || bottomOf(block) <= extent.top || block.rect.y >= extent.bottom;
}

const byTop = (a: ContentBlock, b: ContentBlock) => a.rect.y - b.rect.y;

function sharesRow(a: ContentBlock, b: ContentBlock): boolean {
  return Math.min(bottomOf(a), bottomOf(b)) - Math.max(a.rect.y, b.rect.y) >= ROW_OVERLAP * Math.min(a.rect.height, b.rect.height);
}

/** Marks that stand on the row of a line of words, right of it; and whether that line ends in leaders. */
function titledMarks(titles: readonly ContentBlock[], marks: readonly ContentBlock[]): Array<{ mark: ContentBlock; led: boolean }> {
  const found: Array<{ mark: ContentBlock; led: boolean }> = [];
  let first = 0;
  for (const mark of [...marks].sort(byTop)) {
    while (first < titles.length && bottomOf(titles[first]) <= mark.rect.y) first += 1;
    let titled = false;
    let led = false;
    for (let index = first; index < titles.length && titles[index].rect.y < bottomOf(mark) && !led; index += 1) {
      const title = titles[index];
      if (!sharesRow(title, mark) || rightOf(title) > mark.rect.x) continue;
      titled = true;
      led = ENDS_IN_LEADERS.test(title.text.trimEnd());
    }
    if (titled) found.push({ mark, led });
  }
  return found;
}

/** The marks whose right edges line up with those of at least two others. */
function alignedMarks(marks: readonly ContentBlock[]): ContentBlock[] {
  const sorted = [...marks].sort((a, b) => rightOf(a) - rightOf(b));
  const aligned: ContentBlock[] = [];
  let start = 0;
  for (let index = 1; index <= sorted.length; index += 1) {
    if (index < sorted.length && rightOf(sorted[index]) - rightOf(sorted[index - 1]) <= NUMBER_ALIGNMENT) continue;
    if (index - start >= MIN_MARKS) aligned.push(...sorted.slice(start, index));
    start = index;
  }
  return aligned;
}

/**
 * The marks that are page numbers of contents entries: each on the row of a title ending in
 * leaders, right of it, as they stand outside the titles' box since the leaders stop short of
 * them; and, on such a page, each on the row of a title without leaders (a chapter's entry set in
 * bold) whose right edge lines up with theirs. A contents without leaders in two columns has its
 * first column's numbers inside the titles' box, and there each on a title's row, lined up: on
 * such a page the marks on titles' rows that line up are the second column's numbers. Marks and
 * titles are walked down the page together, so a long contents costs one pass.
 */
function entryNumbers(page: readonly ContentBlock[], marks: readonly ContentBlock[], inside: readonly ContentBlock[]): Set<ContentBlock> {
  const titles = page.filter((block) => LETTER.test(block.text)).sort(byTop);
  if (!titles.some((block) => ENDS_IN_LEADERS.test(block.text.trimEnd()))) {
    if (alignedMarks(titledMarks(titles, inside).map(({ mark }) => mark)).length === 0) return new Set();
    return new Set(alignedMarks(titledMarks(titles, marks).map(({ mark }) => mark)));
  }
  const titled = titledMarks(titles, marks);
  const numbers = new Set(titled.filter(({ led }) => led).map(({ mark }) => mark));
  if (numbers.size === 0) return numbers;
  const right = median([...numbers].map(rightOf));
  for (const { mark, led } of titled) if (!led && Math.abs(rightOf(mark) - right) <= NUMBER_ALIGNMENT) numbers.add(mark);
  return numbers;
}

/** The marks as one block: their rows from the top down, each read left to right. */
function gathered(marks: readonly ContentBlock[]): ContentBlock {
  const rows: Array<{ lines: ContentBlock[]; bottom: number }> = [];
  for (const line of [...marks].sort((a, b) => a.rect.y - b.rect.y || a.rect.x - b.rect.x)) {
    const row = rows.at(-1);
    const overlap = row ? Math.min(row.bottom, bottomOf(line)) - line.rect.y : -Infinity;
    if (row && overlap >= ROW_OVERLAP * line.rect.height) {
      row.lines.push(line);
      row.bottom = Math.max(row.bottom, bottomOf(line));
    } else {
      rows.push({ lines: [line], bottom: bottomOf(line) });
    }
  }
  const text = rows
    .map((row) => row.lines.sort((a, b) => a.rect.x - b.rect.x).map((line) => line.text.trim()).join(' '))
    .join('\n');
  const first = marks[0];
  const x = Math.min(...marks.map((line) => line.rect.x));
  const y = Math.min(...marks.map((line) => line.rect.y));
  return {
    ...first,
    kind: 'table',
    text,
    rect: {
      x,
      y,
      width: Math.min(1 - x, Math.max(...marks.map(rightOf)) - x),
      height: Math.min(1 - y, Math.max(...marks.map(bottomOf)) - y),
    },
    confidence: Math.min(...marks.map((line) => line.confidence)),
  };
}

/** The lines with each page's loose marks gathered; see `gatherLooseMarks`. */
export interface LooseMarks {
  blocks: ContentBlock[];
  /** Ids of the gathered blocks: they stand aside from the text, which reads on past them. */
  gathered: Set<string>;
}

/**
 * The lines of one or more pages, in reading order, with each page's lines of numbers and marks
 * that stand outside its text (left or right of its lines of words, above or below them) gathered
 * into one block after the page's other lines, where the page has at least three of them; the
 * page numbers of contents entries stay on their rows. A page without a line of words is left as
 * it is: there is no text to stand outside of.
 */
export function gatherLooseMarks(blocks: readonly ContentBlock[]): LooseMarks {
  const out: ContentBlock[] = [];
  const ids = new Set<string>();
  let start = 0;
  while (start < blocks.length) {
    let end = start;
    while (end + 1 < blocks.length && blocks[end + 1].pageIndex === blocks[start].pageIndex) end += 1;
    const page = blocks.slice(start, end + 1);
    // Most pages have too few lines of marks to gather: their text's box is not needed.
    const markLines = page.filter(isMarkLine);
    const extent = markLines.length >= MIN_MARKS ? textExtent(page) : undefined;
    const outside = extent ? markLines.filter((block) => isOutside(block, extent)) : [];
    const numbers = outside.length >= MIN_MARKS ? entryNumbers(page, outside, markLines.filter((block) => !isOutside(block, extent!))) : undefined;
    const marks = numbers ? outside.filter((block) => !numbers.has(block)) : outside;
    if (marks.length >= MIN_MARKS) {
      const loose = new Set(marks);
      const block = gathered(marks);
      out.push(...page.filter((line) => !loose.has(line)), block);
      ids.add(block.blockId);
    } else {
      out.push(...page);
    }
    start = end + 1;
  }
  return { blocks: out, gathered: ids };
}
