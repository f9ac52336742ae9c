// The numbers and marks a page draws around its text: a printer's rulers and registration marks, a
// chart's scale, numbers set in the margin beside the lines. Each stands as a line of its own,
// and read in place they would come before the page's title and between its paragraphs, as
// paragraphs or notes of one number each. Outside the text they are gathered, after the page's
// text, into one block kept as set.
import type { ContentBlock } from '../../store';
import type { TextBox } from './pageTextLines';

const LETTER = /\p{L}/u;
/** Only numbers and marks, a few characters each: "5", "20 15 10", "+", "1 2 3 4 5 6 7 8 9". */
const MARKS = /^[\p{N}\p{P}\p{S}](?:[\p{N}\p{P}\p{S}]{0,3})(?:\s+[\p{N}\p{P}\p{S}]{1,4})*$/u;
/** So many marks outside a page's text make a drawing of them, not a stray number (a folio). */
const MIN_MARKS = 3;
/** Lines overlapping by this share of the smaller one's height stand on one row. */
const ROW_OVERLAP = 0.3;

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
 * into one block after the page's other lines, where the page has at least three of them. A page
 * without a line of words is left as it is: there is no text to stand outside of.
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
    const marks = extent ? markLines.filter((block) => isOutside(block, extent)) : [];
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
