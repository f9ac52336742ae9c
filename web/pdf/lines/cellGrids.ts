// Tables set among prose without a caption: a grid of short cells (the letters of an alphabet, a
// font's samples, a table whose caption stands too far above it), read row by row, each row's
// cells one after the other. Each cell is a line of its own, so without this they would be read
// as a paragraph each. A grid is rows of two or more cells, the rows following one another in the
// reading, each row's cells at column positions the row next to it shares; a row of cells just
// over the grid (a header spanning columns) is its own too, and so is a last row of one cell in
// its first column, the others left empty. A sentence or a list item is no cell,
// and a grid is looked for only on a page that holds prose.
import type { ContentBlock } from '../../store';
import { isClosedSentence, isTableCaptionText, opensWithAddress } from './blockTests';
import { alphabeticWordCount } from './lineKinds';
import { listEnumerator, opensWithBullet } from './listItems';
import { bottomOf, mayBeCell, ROW_SHARE, type TableFinder, type TableRows } from './tableRows';

const MAX_CELL_WORDS = 4;
const MAX_CELL_LENGTH = 40;
/** A row of more cells than this is no table's (a page of thousands of one-character columns). */
const MAX_ROW_CELLS = 64;
/** Two cells stand in one column where their left edges, centres or right edges lie this close. */
const COLUMN_TOLERANCE = 0.006;
/** Rows one after the other share at least this many column positions. */
const MIN_SHARED_COLUMNS = 2;
const MIN_GRID_ROWS = 2;
/** The widest blank between two rows of a grid, and over its header, in the taller row's line heights. */
const MAX_ROW_GAP = 1;
/** The widest blank between a captioned table's header and its first row, a rule between them. */
const MAX_HEADER_RULE_GAP = 2;
/** A line of prose: a grid stands on a page that has one. */
const MIN_PROSE_WORDS = 8;
/** A display a sentence runs on through: the text after it goes on in lower case or with a mark. */
const CARRIES_ON = /^[\p{Ll},.;:)\]]/u;
const UNFINISHED = /[^.!?:。！？：]$/u;
const WORD = /\p{L}{2}/u;
/** A number in a column aligned on its decimal point, the point set where it has no decimals ("45672."): no sentence's end. */
const NUMBER_TO_POINT = /^[+−-]?\d[\d,]*\.$/u;
/** Lines over a grid among which its table's caption stands: the caption, a header row of two. */
const CAPTION_REACH = 3;

/** A cell may be set in a monospaced face, as a listing's lines are (a font's name, a command). */
export function isCell(line: ContentBlock): boolean {
  if (!mayBeCell(line) && line.kind !== 'table') return false;
  const text = line.text.trim();
  if (text === '' || text.length > MAX_CELL_LENGTH || alphabeticWordCount(text) > MAX_CELL_WORDS) return false;
  if ((isClosedSentence(text) && !NUMBER_TO_POINT.test(text)) || opensWithBullet(text)) return false;
  return listEnumerator(text) === undefined || !WORD.test(text);
}

function sharesRow(a: ContentBlock, b: ContentBlock): boolean {
  const overlap = Math.min(bottomOf(a), bottomOf(b)) - Math.max(a.rect.y, b.rect.y);
  return overlap >= ROW_SHARE * Math.max(a.rect.height, b.rect.height);
}

interface Row {
  /** The row's first line and one past its last, in the blocks' order. */
  from: number;
  to: number;
  lines: ContentBlock[];
  top: number;
  bottom: number;
  height: number;
}

/** The consecutive lines from `from` that stand on the first one's row, on its page. */
function rowAt(blocks: readonly ContentBlock[], from: number): Row {
  const first = blocks[from];
  let to = from + 1;
  while (to < blocks.length && blocks[to].pageIndex === first.pageIndex && sharesRow(first, blocks[to])) to += 1;
  // Most rows of a page are one line of text, measured as it stands.
  if (to === from + 1) return { from, to, lines: [first], top: first.rect.y, bottom: bottomOf(first), height: first.rect.height };
  const lines = blocks.slice(from, to).sort((a, b) => a.rect.x - b.rect.x);
  return {
    from,
    to,
    lines,
    top: Math.min(...lines.map((line) => line.rect.y)),
    bottom: Math.max(...lines.map(bottomOf)),
    height: Math.max(...lines.map((line) => line.rect.height)),
  };
}

function isCellRow(row: Row): boolean {
  return row.lines.length >= 2 && row.lines.length <= MAX_ROW_CELLS && row.lines.every(isCell);
}

function standInColumn(a: ContentBlock, b: ContentBlock): boolean {
  const [aRight, bRight] = [a.rect.x + a.rect.width, b.rect.x + b.rect.width];
  return (
    Math.abs(a.rect.x - b.rect.x) <= COLUMN_TOLERANCE ||
    Math.abs(aRight - bRight) <= COLUMN_TOLERANCE ||
    Math.abs((a.rect.x + aRight) / 2 - (b.rect.x + bRight) / 2) <= COLUMN_TOLERANCE
  );
}

/** How many of the lower row's cells stand in a column of the upper row's. */
function sharedColumns(upper: Row, lower: Row): number {
  return lower.lines.filter((cell) => upper.lines.some((other) => standInColumn(cell, other))).length;
}

function followsClosely(upper: Row, lower: Row, maxGap = MAX_ROW_GAP): boolean {
  const gap = lower.top - upper.bottom;
  return lower.lines[0].pageIndex === upper.lines[0].pageIndex && gap > -ROW_SHARE * upper.height && gap <= maxGap * Math.max(upper.height, lower.height);
}

/**
 * Whether a row of one cell closely under the grid, in its first column, is the grid's last row:
 * a row whose other cells are empty (an exam's "reached" row of points still to fill in).
 */
function closesGrid(last: Row, row: Row): boolean {
  return (
    row.lines.length === 1 &&
    isCell(row.lines[0]) &&
    followsClosely(last, row) &&
    Math.abs(row.lines[0].rect.x - last.lines[0].rect.x) <= COLUMN_TOLERANCE
  );
}

/**
 * Whether a row of cells just over the grid stands within its width: its header. Under a table's
 * caption a row of lines side by side that opens over the grid's first column is the header
 * however long its lines (column heads the line reader ran together, the last reaching past a
 * column of numbers set flush right).
 */
function headsGrid(row: Row, grid: readonly Row[], captioned: boolean): boolean {
  const left = Math.min(...grid.map((gridRow) => gridRow.lines[0].rect.x)) - COLUMN_TOLERANCE;
  if (captioned && row.lines.length >= 2 && row.lines.length <= MAX_ROW_CELLS && Math.abs(row.lines[0].rect.x - left) <= 2 * COLUMN_TOLERANCE) {
    return followsClosely(row, grid[0], MAX_HEADER_RULE_GAP);
  }
  if (!followsClosely(row, grid[0])) return false;
  const right = Math.max(...grid.flatMap((gridRow) => gridRow.lines.map((line) => line.rect.x + line.rect.width))) + COLUMN_TOLERANCE;
  return isCellRow(row) && row.lines.every((line) => line.rect.x >= left && line.rect.x + line.rect.width <= right);
}

/** Whether a sentence runs on through the grid: a display of mathematics inside a paragraph, not a table. */
function inSentence(before: ContentBlock | undefined, after: ContentBlock | undefined, grid: readonly Row[]): boolean {
  const page = grid[0].lines[0].pageIndex;
  return (
    before?.pageIndex === page &&
    before.kind === 'paragraph' &&
    UNFINISHED.test(before.text.trim()) &&
    after !== undefined &&
    after.kind === 'paragraph' &&
    CARRIES_ON.test(after.text.trim()) &&
    !opensWithAddress(after.text)
  );
}

/**
 * Whether a table's caption stands just over the grid (the line before `from`, or one of the few
 * before it): a table set as a float, which a sentence of the body runs on around, not through.
 */
function underTableCaption(blocks: readonly ContentBlock[], from: number): boolean {
  for (let index = from - 1; index >= Math.max(0, from - CAPTION_REACH); index -= 1) {
    const block = blocks[index];
    if (block.pageIndex !== blocks[from].pageIndex) return false;
    if (block.kind === 'caption' && isTableCaptionText(block.text)) return true;
  }
  return false;
}

/** The pages among the blocks that hold a line of prose. */
function pagesWithProse(blocks: readonly ContentBlock[]): Set<number> {
  const pages = new Set<number>();
  for (const block of blocks) {
    if (!pages.has(block.pageIndex) && block.kind === 'paragraph' && alphabeticWordCount(block.text) >= MIN_PROSE_WORDS) pages.add(block.pageIndex);
  }
  return pages;
}

/** The grids of cells among the blocks (in reading order), each as its rows, top first, each row's cells from the left. */
export function findCellGrids(blocks: readonly ContentBlock[]): TableRows[] {
  const prose = pagesWithProse(blocks);
  const grids: TableRows[] = [];
  let header: Row | undefined;
  let index = 0;
  while (index < blocks.length) {
    const row = rowAt(blocks, index);
    const grid: Row[] = [];
    if (isCellRow(row) && prose.has(blocks[index].pageIndex)) {
      grid.push(row);
      while (grid.at(-1)!.to < blocks.length) {
        const next = rowAt(blocks, grid.at(-1)!.to);
        const last = grid.at(-1)!;
        if (isCellRow(next) && followsClosely(last, next) && sharedColumns(last, next) >= MIN_SHARED_COLUMNS) {
          grid.push(next);
          continue;
        }
        if (grid.length >= MIN_GRID_ROWS && closesGrid(last, next)) grid.push(next);
        break;
      }
    }
    if (grid.length < MIN_GRID_ROWS) {
      header = row;
      index = row.to;
      continue;
    }
    const captioned = underTableCaption(blocks, grid[0].from);
    const heading = header && header.to === grid[0].from && headsGrid(header, grid, captioned) ? header : undefined;
    const rows = heading ? [heading, ...grid] : grid;
    const end = grid.at(-1)!.to;
    if (captioned || !inSentence(blocks[rows[0].from - 1], blocks[end], rows)) grids.push(rows.map((gridRow) => gridRow.lines));
    header = undefined;
    index = end;
  }
  return grids;
}

/** A finder that hands over the grids found before the page's displays were joined, as far as their lines are still free. */
export function cellGridTables(grids: readonly TableRows[]): TableFinder {
  return (blocks, _pages, isFree) => {
    const present = new Set(blocks);
    return grids
      .map((rows) => rows.map((row) => row.filter((line) => present.has(line) && isFree(line))).filter((row) => row.length > 0))
      .filter((rows) => rows.length >= MIN_GRID_ROWS);
  };
}
