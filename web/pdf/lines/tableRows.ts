// Tables read row by row. The line reader parts a table's cells at the gaps between its columns,
// as it parts any text at a gutter, and reads them one after another, so a row's cells end up far
// apart. The finders (a table under its caption, the entries of a contents page) find a table's
// rows again; here each table is read row by row, each row from the left, where its first cell
// stood, as one block of kind table.
import type { ContentBlock } from '../../store';
import type { PageColumns } from './columnEdges';
import { withKind } from './lazyBlockIds';

export interface TablePage {
  medianLineHeight: number;
  columns: PageColumns;
}

export interface Row {
  top: number;
  bottom: number;
  lines: ContentBlock[];
}

/** A table's rows, top first, each row's lines from the left. */
export type TableRows = readonly (readonly ContentBlock[])[];

/** Finds the tables among the blocks (in reading order) that are free, on pages measured in `pages`. */
export type TableFinder = (blocks: readonly ContentBlock[], pages: ReadonlyMap<number, TablePage>, isFree: (block: ContentBlock) => boolean) => TableRows[];

/** Where a cell stands: the table (numbered from 0 on the blocks passed in) and its row in it. */
export interface TableCell {
  table: number;
  row: number;
}

export interface ReadTables {
  /** The blocks in reading order, each table's cells (now of kind table) row by row where its first cell stood. */
  ordered: ContentBlock[];
  /** Each cell's table and row, by the cell's block in `ordered`. */
  cells: Map<ContentBlock, TableCell>;
}

/** Lines on one row overlap by at least this share of the taller one's height. */
export const ROW_SHARE = 0.5;

export function bottomOf(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

function sharesRow(a: ContentBlock, b: ContentBlock): boolean {
  const overlap = Math.min(bottomOf(a), bottomOf(b)) - Math.max(a.rect.y, b.rect.y);
  return overlap >= ROW_SHARE * Math.max(a.rect.height, b.rect.height);
}

/** Lines that may stand in a table: body lines, and headings (a header row in bold or capitals). */
export function mayBeCell(block: ContentBlock): boolean {
  return block.kind === 'paragraph' || block.kind === 'heading';
}

/** The lines in rows, from the top; each row's lines from the left. */
export function rowsOf(lines: readonly ContentBlock[]): Row[] {
  const rows: Row[] = [];
  for (const line of [...lines].sort((a, b) => a.rect.y - b.rect.y || a.rect.x - b.rect.x)) {
    const last = rows.at(-1);
    if (last && sharesRow(last.lines[0], line)) {
      last.lines.push(line);
      last.bottom = Math.max(last.bottom, bottomOf(line));
      continue;
    }
    rows.push({ top: line.rect.y, bottom: bottomOf(line), lines: [line] });
  }
  for (const row of rows) row.lines.sort((a, b) => a.rect.x - b.rect.x);
  return rows;
}

/** Reads the tables the finders find, each cell in one table only; see `ReadTables`. */
export function readTables(blocks: readonly ContentBlock[], pages: ReadonlyMap<number, TablePage>, finders: readonly TableFinder[]): ReadTables {
  const cells = new Map<ContentBlock, TableCell>();
  const byCell = new Map<ContentBlock, TableCell>();
  const tables: ContentBlock[][] = [];
  for (const find of finders) {
    for (const rows of find(blocks, pages, (block) => !byCell.has(block))) {
      const table = tables.length;
      tables.push(rows.flat());
      rows.forEach((row, index) => {
        for (const line of row) byCell.set(line, { table, row: index });
      });
    }
  }
  if (tables.length === 0) return { ordered: [...blocks], cells };
  const ordered: ContentBlock[] = [];
  for (const block of blocks) {
    const cell = byCell.get(block);
    if (!cell) {
      ordered.push(block);
      continue;
    }
    const table = tables[cell.table];
    if (table.length === 0) continue;
    for (const line of table) {
      const read = withKind(line, 'table');
      cells.set(read, byCell.get(line)!);
      ordered.push(read);
    }
    tables[cell.table] = [];
  }
  return { ordered, cells };
}

/** Leaders between a contents entry's title and its page number: no text of the table's. */
const LEADERS = /(?:\s*[.·•_…]){3,}\s*/gu;

/** Whether a line of a row stands under the one before it in the row: a contents title's next line. */
function standsUnder(line: ContentBlock, previous: ContentBlock): boolean {
  return line.rect.y >= bottomOf(previous) - ROW_SHARE * previous.rect.height;
}

/**
 * A table's text: the cells of a row joined by a space (leaders dropped), one row a line; a line
 * standing under the one before it in its row is joined to it by `joinUnder`, as a paragraph's
 * lines are (a word broken at its end joined again).
 */
export function tableText(group: readonly ContentBlock[], cells: ReadonlyMap<ContentBlock, TableCell>, joinUnder: (joined: string, next: string) => string): string {
  const rows: string[] = [];
  let row: number | undefined;
  let previous: ContentBlock | undefined;
  for (const line of group) {
    const text = line.text.replace(LEADERS, ' ').trim();
    const at = cells.get(line)?.row;
    if (rows.length === 0 || at !== row) rows.push(text);
    else if (text !== '' && previous && standsUnder(line, previous) && rows[rows.length - 1] !== '') rows[rows.length - 1] = joinUnder(rows[rows.length - 1], text);
    else rows[rows.length - 1] = `${rows[rows.length - 1]} ${text}`.trim();
    row = at;
    previous = line;
  }
  return rows.filter((text) => text !== '').join('\n');
}
