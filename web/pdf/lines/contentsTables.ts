// The entries of a printed contents page: each a title and its page number on one row, with or
// without leaders between them, the page numbers set flush right one under the other. Read one
// line at a time, a title and its number end up apart, or the number with the next title. A
// contents set in two columns has two such columns of page numbers, each read on its own: a row
// across the page holds two entries, or one column's entry beside the other's title line.
import type { ContentBlock } from '../../store';
import { endsInLabel, splitContentsEntryLine } from '../structure/contentsEntryLine';
import { bottomOf, mayBeCell, rowsOf, type Row, type TableFinder } from './tableRows';

/** A page number of a contents entry: up to two letters and digits, or a lower-case Roman numeral. */
const LABEL = /^(?:[A-Za-z]{0,2}\d{1,4}|[ivxlcdm]{2,7})$/u;
const ARABIC = /\d+$/u;
const LETTER = /\p{L}/u;
/** Leaders inside an entry's title: two entries run together (an index's columns read as one line). */
const LEADER_RUN = /(?:[.·•_…]\s*){3,}/u;
const MIN_ENTRIES = 3;
/** Page numbers of one contents stand flush right within this share of the page's width. */
const LABEL_ALIGNMENT = 0.015;
/** The widest blank between two entries, in line heights (a chapter's entry stands further apart). */
const MAX_ENTRY_GAP = 3;
/** Lines without a page number that may stand between entries: a title's first lines, a part's name. */
const MAX_LINES_BETWEEN = 2;
/** A line ending in a list of pages ("2, 12", "47, 49,"): an index's entry names several, a contents entry one. */
const PAGE_LIST_END = /(?:^|\D)\d{1,3},(?:\s*\d{1,3},?)?$/u;
/** Whether a line ends in a list of pages: it ends in a digit or a comma, as most lines of text do not. */
function endsInPageList(text: string): boolean {
  const last = text.charCodeAt(text.length - 1);
  return (last === 0x2c || (last >= 0x30 && last <= 0x39)) && PAGE_LIST_END.test(text);
}
/** An index's page holds this many such lines at least (a date, "May 3, 2012", is none). */
const MIN_INDEX_LISTS = 2;
/** Bound on the rows one contents may hold. */
const MAX_ENTRIES = 2000;
/** A title's next line starts this far right of its first at least (its hanging indent), in page widths. */
const HANGING_INDENT = 0.01;
/** A title's next line stands under its first at most this far, in line heights. */
const MAX_TITLE_LEADING = 0.5;

interface Entry {
  row: Row;
  /** The right edge of its page number. */
  labelRight: number;
  /** Its page number when arabic. */
  page?: number;
}

/** Whether a line may end a contents entry: a page number alone, or a title, leaders and page number. */
function mayEndEntry(line: ContentBlock): boolean {
  const text = line.text.trim();
  return LABEL.test(text) || endsInLabel(text);
}

/** The row as an entry: its last line a page number standing right of its title, or a title, leaders and number in one line. */
function entryOf(row: Row): Entry | undefined {
  const last = row.lines[row.lines.length - 1];
  const text = last.text.trim();
  const labelRight = last.rect.x + last.rect.width;
  // One entry to a row: a second page number on it is another column's entry. A number opening a
  // row that holds a title besides is the entry's own.
  const ownNumber = row.lines.length > 2 || !LABEL.test(text) ? 1 : 0;
  for (let index = ownNumber; index < row.lines.length - 1; index += 1) {
    const before = row.lines[index].text.trim();
    if (LABEL.test(before) || endsInLabel(before)) return undefined;
  }
  let label: string | undefined;
  if (row.lines.length >= 2 && LABEL.test(text)) {
    label = text;
  } else if (endsInLabel(text)) {
    const split = splitContentsEntryLine(text);
    if (split && !LEADER_RUN.test(split.title)) label = split.label;
  }
  if (label === undefined) return undefined;
  const arabic = ARABIC.exec(label)?.[0];
  return { row, labelRight, page: arabic === undefined ? undefined : Number(arabic) };
}

/**
 * The entries' rows of one contents run. A title's lines make one row with its page number: the
 * lines under a title's first line, close under it and indented past its start; the other lines
 * between entries (a part's name) stand on rows of their own.
 */
function contentsRows(entries: readonly Entry[], between: ReadonlyMap<Entry, Row[]>, lineHeight: number): ContentBlock[][] {
  const rows: ContentBlock[][] = [];
  for (const entry of entries) {
    let first: Row | undefined;
    let last: Row | undefined;
    for (const row of [...(between.get(entry) ?? []), entry.row]) {
      const carriesOn = first && last && row.lines[0].rect.x > first.lines[0].rect.x + HANGING_INDENT && row.top - last.bottom <= MAX_TITLE_LEADING * lineHeight;
      if (carriesOn) rows[rows.length - 1].push(...row.lines);
      else {
        rows.push([...row.lines]);
        first = row;
      }
      last = row;
    }
  }
  return rows;
}

function rightOf(line: ContentBlock): number {
  return line.rect.x + line.rect.width;
}

/** Whether a line of a row may end an entry of a column of page numbers: a number right of a title, or a title, leaders and number in one line. */
function mayEndEntryOfRow(row: Row, index: number): boolean {
  const line = row.lines[index];
  const text = line.text.trim();
  return index > 0 ? mayEndEntry(line) : !LABEL.test(text) && endsInLabel(text) && LETTER.test(text);
}

/**
 * The right edges of a page's columns of page numbers, from the left: where the lines that may end
 * an entry end, three or more of them within the alignment of each other. A number at a row's
 * start ("4", "5.3.1") is an entry's own, no page's.
 */
function labelColumns(rows: readonly Row[]): number[] {
  const rights: number[] = [];
  for (const row of rows) for (let index = 0; index < row.lines.length; index += 1) if (mayEndEntryOfRow(row, index)) rights.push(rightOf(row.lines[index]));
  rights.sort((a, b) => a - b);
  const columns: number[] = [];
  let count = 0;
  for (let index = 0; index < rights.length; index += 1) {
    count = index > 0 && rights[index] - rights[index - 1] <= LABEL_ALIGNMENT ? count + 1 : 1;
    const closes = index === rights.length - 1 || rights[index + 1] - rights[index] > LABEL_ALIGNMENT;
    if (closes && count >= MIN_ENTRIES) columns.push(rights[index]);
  }
  return columns;
}

/** The page's rows cut into the columns of entries: each line goes to the first column of page numbers it ends before. */
function entryColumns(rows: readonly Row[]): Row[][] {
  const rights = labelColumns(rows);
  const columns = rights.map((): Row[] => []);
  for (const row of rows) {
    const cut = rights.map((): ContentBlock[] => []);
    for (const line of row.lines) {
      const column = rights.findIndex((right) => rightOf(line) <= right + LABEL_ALIGNMENT);
      if (column >= 0) cut[column].push(line);
    }
    cut.forEach((lines, column) => {
      if (lines.length === 0) return;
      const top = Math.min(...lines.map((line) => line.rect.y));
      columns[column].push({ top, bottom: Math.max(...lines.map(bottomOf)), lines });
    });
  }
  return columns;
}

/** Whether the entry's page number goes back from the run's last. */
function goesBack(entry: Entry, entries: readonly Entry[]): boolean {
  if (entry.page === undefined) return false;
  for (let index = entries.length - 1; index >= 0; index -= 1) {
    const { page } = entries[index];
    if (page !== undefined) return entry.page < page;
  }
  return false;
}

/** Whether the page numbers of the run never go back. */
function pagesRise(entries: readonly Entry[]): boolean {
  let last = -Infinity;
  for (const { page } of entries) {
    if (page === undefined) continue;
    if (page < last) return false;
    last = page;
  }
  return true;
}

/**
 * The rows right over a run's first entry that open its title: each set close over the next, the
 * entry's row and those between indented past the first of them.
 */
function titleOpening(rows: readonly Row[], entry: Entry, lineHeight: number): Row[] {
  let start = rows.length;
  let below = entry.row;
  while (start > 0) {
    const row = rows[start - 1];
    const short = row.lines.every((line) => rightOf(line) < entry.labelRight - LABEL_ALIGNMENT);
    if (!short || below.top - row.bottom > MAX_TITLE_LEADING * lineHeight) break;
    start -= 1;
    below = row;
  }
  const under = [...rows.slice(start), entry.row];
  while (start < rows.length && under.slice(1).some((row) => row.lines[0].rect.x <= under[0].lines[0].rect.x + HANGING_INDENT)) {
    start += 1;
    under.shift();
  }
  return rows.slice(start);
}

/** Runs of three or more contents entries, one under the other, in one column of entries of a page. */
function columnRuns(rows: readonly Row[], lineHeight: number, found: ContentBlock[][][]): void {
  const maxGap = MAX_ENTRY_GAP * lineHeight;
  let entries: Entry[] = [];
  let waiting: Row[] = [];
  const between = new Map<Entry, Row[]>();
  let bottom = -Infinity;
  const close = () => {
    // Most rows of a page are no entry and close a run that holds nothing.
    if (entries.length === 0 && waiting.length === 0) return;
    if (entries.length >= MIN_ENTRIES && pagesRise(entries)) found.push(contentsRows(entries, between, lineHeight));
    entries = [];
    waiting = [];
    between.clear();
  };
  // The rows since the last entry that are none, the last few of them.
  let loose: Row[] = [];
  for (const row of rows) {
    const entry = entryOf(row);
    const continues = entries.length > 0 && row.top - bottom <= maxGap && entries.length < MAX_ENTRIES;
    // A page number going back under a line that is no entry opens another list (of figures, of
    // tables) under its title; one going back from the entry above is no contents'.
    const opensList = entry !== undefined && waiting.length > 0 && goesBack(entry, entries);
    if (entry && continues && Math.abs(entry.labelRight - entries[0].labelRight) <= LABEL_ALIGNMENT && !opensList) {
      if (waiting.length > 0) between.set(entry, waiting);
      entries.push(entry);
      waiting = [];
    } else if (entry) {
      const opening = titleOpening(loose, entry, lineHeight);
      close();
      entries.push(entry);
      if (opening.length > 0) between.set(entry, opening);
    } else if (continues && waiting.length < MAX_LINES_BETWEEN && row.lines.every((line) => rightOf(line) < entries[0].labelRight - LABEL_ALIGNMENT)) {
      waiting.push(row);
    } else {
      close();
    }
    loose = entry ? [] : [...loose.slice(1 - MAX_LINES_BETWEEN), row];
    bottom = row.bottom;
  }
  close();
}

/** Runs of three or more contents entries, one under the other, on each page of the blocks. */
export const contentsTables: TableFinder = (blocks, pages, isFree) => {
  const byPage = new Map<number, ContentBlock[]>();
  // Lines of each page that end in a list of pages, a listing's among them (a name in a typewriter face).
  const lists = new Map<number, number>();
  for (let index = 0; index < blocks.length; index += 1) {
    const block = blocks[index];
    if (endsInPageList(block.text.trimEnd())) lists.set(block.pageIndex, (lists.get(block.pageIndex) ?? 0) + 1);
    if (!mayBeCell(block) || !isFree(block)) continue;
    const page = byPage.get(block.pageIndex);
    if (page) page.push(block);
    else byPage.set(block.pageIndex, [block]);
  }
  const found: ContentBlock[][][] = [];
  for (const [pageIndex, lines] of byPage) {
    // A page none of whose lines ends in a page number holds no entry, and its rows are not read.
    // An index's page is the index reader's, whose entries a column of single pages would cut.
    if (!lines.some(mayEndEntry) || (lists.get(pageIndex) ?? 0) >= MIN_INDEX_LISTS) continue;
    const lineHeight = pages.get(pageIndex)?.medianLineHeight ?? 0;
    for (const column of entryColumns(rowsOf(lines))) columnRuns(column, lineHeight, found);
  }
  return found;
};
