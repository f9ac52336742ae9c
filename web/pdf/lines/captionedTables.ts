// The body of a table set under (or over) its caption: runs of rows of two or more short lines
// side by side next to a table caption, within the caption's column.
import type { ContentBlock } from '../../store';
import { isTableCaptionText } from './blockTests';
import { alphabeticWordCount } from './lineKinds';
import { bottomOf, mayBeCell, ROW_SHARE, rowsOf, type Row, type TableFinder, type TablePage } from './tableRows';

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

/** A table's cells may be set in a monospaced face, as a listing's lines are (a column of commands). */
function mayBeTableCell(block: ContentBlock): boolean {
  return mayBeCell(block) || block.kind === 'table';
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

/** The tables under or over the table captions among the blocks, each with the rows it holds. */
export const captionedTables: TableFinder = (blocks, pages, isFree) => {
  const found: Row[][] = [];
  const taken = new Set<ContentBlock>();
  const seenPerPage = new Map<number, number>();
  for (const caption of blocks) {
    if (caption.kind !== 'caption' || !isTableCaptionText(caption.text)) continue;
    const seen = seenPerPage.get(caption.pageIndex) ?? 0;
    const page = pages.get(caption.pageIndex);
    if (seen >= MAX_CAPTIONS || !page) continue;
    seenPerPage.set(caption.pageIndex, seen + 1);
    const free = blocks.filter((block) => block.pageIndex === caption.pageIndex && mayBeTableCell(block) && isFree(block) && !taken.has(block));
    const rows = captionedRows(caption, free, page);
    if (rows.length === 0) continue;
    for (const row of rows) for (const line of row.lines) taken.add(line);
    found.push(rows);
  }
  return found.map((rows) => rows.map((row) => row.lines));
};
