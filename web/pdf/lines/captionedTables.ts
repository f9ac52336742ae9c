// The body of a table set under (or over) its caption. The line reader parts a table's cells at
// the gaps between its columns, as it parts any text at a gutter; read one after another, a row's
// cells end up far apart. Here the cells are found again by their rows: runs of rows of two or
// more short lines side by side next to a table caption, within the caption's column. Each table
// is then read row by row, each row from the left, where its first cell stood.
import type { ContentBlock } from '../../store';
import { isTableCaptionText } from './blockTests';
import type { PageColumns } from './columnEdges';
import { alphabeticWordCount } from './lineKinds';

/** Where a cell stands: the table (numbered from 0 on the blocks passed in) and its row in it. */
export interface TableCell {
  table: number;
  row: number;
}

export interface CaptionedTables {
  /** The blocks in reading order, each table's cells (now of kind table) row by row where its first cell stood. */
  ordered: ContentBlock[];
  /** Each cell's table and row, by the cell's block in `ordered`. */
  cells: Map<ContentBlock, TableCell>;
}

export interface TablePage {
  medianLineHeight: number;
  columns: PageColumns;
}

/** Lines on one row overlap by at least this share of the taller one's height. */
const ROW_SHARE = 0.5;
/** The widest blank between two rows of a table, in line heights (rules and their spacing included). */
const MAX_ROW_GAP = 2;
/** A cell holds at most this many words: lines of prose side by side are columns, not cells. */
const MAX_CELL_WORDS = 8;
/** Lines of the caption's own that may stand between it and the table's first row. */
const MAX_CAPTION_LINES = 2;
/** Rows of one line (a wrapped cell, a row with one filled cell) that may stand between two rows of cells. */
const MAX_LONE_ROWS = 3;
const MIN_TABLE_ROWS = 2;
/** How far past the caption's column a cell's centre may stand. */
const COLUMN_TOLERANCE = 0.02;
/** Bounds on the work a page of many captions may cause. */
const MAX_CAPTIONS = 50;
const MAX_ROWS = 400;

interface Row {
  top: number;
  bottom: number;
  lines: ContentBlock[];
}

function bottomOf(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

function sharesRow(a: ContentBlock, b: ContentBlock): boolean {
  const overlap = Math.min(bottomOf(a), bottomOf(b)) - Math.max(a.rect.y, b.rect.y);
  return overlap >= ROW_SHARE * Math.max(a.rect.height, b.rect.height);
}

/** Lines that may be a table's cells: body lines, and headings (a header row in bold or capitals). */
function mayBeCell(block: ContentBlock): boolean {
  return block.kind === 'paragraph' || block.kind === 'heading';
}

/** The lines in rows, from the top; each row's lines from the left. */
function rowsOf(lines: readonly ContentBlock[]): Row[] {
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

function isCellRow(row: Row): boolean {
  return row.lines.length >= 2 && row.lines.every((line) => alphabeticWordCount(line.text) <= MAX_CELL_WORDS);
}

/**
 * The rows of the table that stands next to the caption, walking away from it (downwards or
 * upwards): rows of cells, with lone lines between them, until a wide blank or a run of lines
 * that are not cells. None when fewer than two rows of cells are found.
 */
function tableRows(rows: readonly Row[], from: number, step: 1 | -1, edge: number, maxGap: number): Row[] {
  const table: Row[] = [];
  let lone: Row[] = [];
  let captionLines = 0;
  let reached = edge;
  for (let index = from; index >= 0 && index < rows.length && Math.abs(index - from) < MAX_ROWS; index += step) {
    const row = rows[index];
    const gap = step > 0 ? row.top - reached : reached - row.bottom;
    if (gap > maxGap) break;
    reached = step > 0 ? row.bottom : row.top;
    if (isCellRow(row)) {
      table.push(...lone, row);
      lone = [];
    } else if (table.length > 0) {
      lone.push(row);
      if (lone.length > MAX_LONE_ROWS) break;
    } else if (step < 0 || (captionLines += 1) > MAX_CAPTION_LINES) {
      break;
    }
  }
  const cellRows = table.filter(isCellRow).length;
  if (cellRows < MIN_TABLE_ROWS) return [];
  return step > 0 ? table : table.reverse();
}

/** The lines within the caption's column, or within the caption where it is wider than that. */
function inCaptionColumn(caption: ContentBlock, page: TablePage): (line: ContentBlock) => boolean {
  const column = page.columns.edgesAt(caption.rect.x);
  const left = Math.min(column.left, caption.rect.x) - COLUMN_TOLERANCE;
  const right = Math.max(column.right, caption.rect.x + caption.rect.width) + COLUMN_TOLERANCE;
  return (line) => {
    const centre = line.rect.x + line.rect.width / 2;
    return centre >= left && centre <= right;
  };
}

/** The rows of the table the caption names, next to it on its page, or none. */
function captionedRows(caption: ContentBlock, lines: readonly ContentBlock[], page: TablePage): Row[] {
  const rows = rowsOf(lines.filter(inCaptionColumn(caption, page)));
  const maxGap = MAX_ROW_GAP * page.medianLineHeight;
  const below = rows.findIndex((row) => row.top >= bottomOf(caption) - ROW_SHARE * caption.rect.height);
  if (below >= 0) {
    const table = tableRows(rows, below, 1, bottomOf(caption), maxGap);
    if (table.length > 0) return table;
  }
  const above = (below < 0 ? rows.length : below) - 1;
  return above >= 0 ? tableRows(rows, above, -1, caption.rect.y, maxGap) : [];
}

/**
 * Finds the tables under or over the table captions of the blocks (in reading order, pages
 * measured in `pages`) and reads each row by row; see `CaptionedTables`.
 */
export function readCaptionedTables(blocks: readonly ContentBlock[], pages: ReadonlyMap<number, TablePage>): CaptionedTables {
  const cells = new Map<ContentBlock, TableCell>();
  const captions = blocks.filter((block) => block.kind === 'caption' && isTableCaptionText(block.text));
  if (captions.length === 0) return { ordered: [...blocks], cells };
  const byCell = new Map<ContentBlock, TableCell>();
  const tables: ContentBlock[][] = [];
  const seenPerPage = new Map<number, number>();
  for (const caption of captions) {
    const seen = seenPerPage.get(caption.pageIndex) ?? 0;
    if (seen >= MAX_CAPTIONS) continue;
    seenPerPage.set(caption.pageIndex, seen + 1);
    const page = pages.get(caption.pageIndex);
    if (!page) continue;
    const free = blocks.filter((block) => block.pageIndex === caption.pageIndex && mayBeCell(block) && !byCell.has(block));
    const rows = captionedRows(caption, free, page);
    if (rows.length === 0) continue;
    const table = tables.length;
    tables.push(rows.flatMap((row) => row.lines));
    rows.forEach((row, index) => {
      for (const line of row.lines) byCell.set(line, { table, row: index });
    });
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
    // The table is read where its first cell in reading order stood.
    if (table.length === 0) continue;
    for (const line of table) {
      const read: ContentBlock = { ...line, kind: 'table' };
      cells.set(read, byCell.get(line)!);
      ordered.push(read);
    }
    tables[cell.table] = [];
  }
  return { ordered, cells };
}

/** A table's text: the cells of a row joined by a space, one row a line. */
export function tableText(group: readonly ContentBlock[], cells: ReadonlyMap<ContentBlock, TableCell>): string {
  const rows: string[] = [];
  let row: number | undefined;
  for (const line of group) {
    const text = line.text.trim();
    const at = cells.get(line)?.row;
    if (rows.length > 0 && at === row) rows[rows.length - 1] += ` ${text}`;
    else rows.push(text);
    row = at;
  }
  return rows.join('\n');
}
