/**
 * The lines of a printed contents page, built from the page's raw text items: rows by baseline,
 * an optional column divider, and wide gaps kept as runs of spaces so that right-aligned page
 * numbers stay apart from their titles.
 */

export interface TocItem {
  x: number;
  right: number;
  text: string;
}

export interface TocRow {
  y: number;
  items: TocItem[];
}

export interface TocLine {
  text: string;
  indent: number;
}

const ROW_TOLERANCE = 2;
const MIN_COLUMN_GAP = 20;
const COLUMN_GAP_LOW = 0.3;
const COLUMN_GAP_HIGH = 0.7;
const MIN_COLUMN_ROWS = 5;
const MIN_COLUMN_ROW_CHARS = 16;
const WIDE_GAP = 6;

interface RawTextItem {
  str?: unknown;
  transform?: number[];
  width?: number;
}

/** The page's non-blank text items grouped into rows by baseline, top row first. */
export function tocRows(items: ReadonlyArray<object>): TocRow[] {
  const rows: TocRow[] = [];
  for (const raw of items as ReadonlyArray<RawTextItem>) {
    if (typeof raw.str !== 'string' || raw.str.trim() === '') continue;
    const x = raw.transform?.[4] ?? 0;
    const y = Math.round(raw.transform?.[5] ?? 0);
    const item = { x, right: typeof raw.width === 'number' ? x + raw.width : x, text: raw.str };
    const row = rows.find((candidate) => Math.abs(candidate.y - y) <= ROW_TOLERANCE);
    if (row) row.items.push(item);
    else rows.push({ y, items: [item] });
  }
  return rows.sort((a, b) => b.y - a.y);
}

function sideIsColumn(rows: readonly TocRow[], keep: (item: TocItem) => boolean): boolean {
  let rowCount = 0;
  let chars = 0;
  for (const row of rows) {
    const items = row.items.filter(keep);
    if (items.length === 0) continue;
    rowCount += 1;
    chars += items.reduce((sum, item) => sum + item.text.trim().length, 0);
  }
  return rowCount >= MIN_COLUMN_ROWS && chars / rowCount >= MIN_COLUMN_ROW_CHARS;
}

/** The x that splits a two-column contents page, or undefined for a single column. */
export function detectColumnDivider(rows: readonly TocRow[]): number | undefined {
  const items = rows.flatMap((row) => row.items).sort((a, b) => a.x - b.x);
  if (items.length === 0) return undefined;
  const left = items[0].x;
  const width = items.reduce((max, item) => Math.max(max, item.right), -Infinity) - left;
  if (!(width > 0)) return undefined;
  let reach = left;
  let best: { gap: number; middle: number } | undefined;
  for (const item of items) {
    const gap = item.x - reach;
    const middle = (reach + item.x) / 2;
    const position = (middle - left) / width;
    if (gap >= MIN_COLUMN_GAP && position >= COLUMN_GAP_LOW && position <= COLUMN_GAP_HIGH) {
      if (!best || gap > best.gap) best = { gap, middle };
    }
    reach = Math.max(reach, item.right);
  }
  if (!best) return undefined;
  const divider = best.middle;
  const bothSides =
    sideIsColumn(rows, (item) => item.x < divider) && sideIsColumn(rows, (item) => item.x >= divider);
  return bothSides ? divider : undefined;
}

function lineOf(items: readonly TocItem[], columnLeft: number): TocLine | undefined {
  if (items.length === 0) return undefined;
  const ordered = [...items].sort((a, b) => a.x - b.x);
  let text = ordered[0].text;
  for (let i = 1; i < ordered.length; i += 1) {
    const wide = ordered[i].x > ordered[i - 1].right + WIDE_GAP;
    text += (wide ? '    ' : ' ') + ordered[i].text;
  }
  text = text.replace(/[^\S ]/gu, ' ').trim();
  return text === '' ? undefined : { text, indent: ordered[0].x - columnLeft };
}

function columnLines(parts: ReadonlyArray<readonly TocItem[]>, measureFromColumn: boolean): TocLine[] {
  const left = measureFromColumn
    ? parts.reduce((min, items) => items.reduce((m, item) => Math.min(m, item.x), min), Infinity)
    : 0;
  return parts.map((items) => lineOf(items, left)).filter((line): line is TocLine => line !== undefined);
}

/**
 * Lines in reading order: every row, or with a divider the left column's rows, then the right's.
 * In two columns each line's indent is measured from its column's own left edge, so that entries
 * of both columns get the same levels.
 */
export function assembleTocLines(rows: readonly TocRow[], divider: number | undefined): TocLine[] {
  if (divider === undefined) return columnLines(rows.map((row) => row.items), false);
  return [
    ...columnLines(rows.map((row) => row.items.filter((item) => item.x < divider)), true),
    ...columnLines(rows.map((row) => row.items.filter((item) => item.x >= divider)), true),
  ];
}
