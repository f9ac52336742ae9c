// The entries of a printed contents page: each a title and its page number on one row, with or
// without leaders between them, the page numbers set flush right one under the other. Read one
// line at a time, a title and its number end up apart, or the number with the next title.
import type { ContentBlock } from '../../store';
import { endsInLabel, splitContentsEntryLine } from '../structure/contentsEntryLine';
import { mayBeCell, rowsOf, type Row, type TableFinder } from './tableRows';

/** A page number of a contents entry: up to two letters and digits, or a lower-case Roman numeral. */
const LABEL = /^(?:[A-Za-z]{0,2}\d{1,4}|[ivxlcdm]{2,7})$/u;
const ARABIC = /\d+$/u;
/** Leaders inside an entry's title: two entries run together (an index's columns read as one line). */
const LEADER_RUN = /(?:[.·•_…]\s*){3,}/u;
const MIN_ENTRIES = 3;
/** Page numbers of one contents stand flush right within this share of the page's width. */
const LABEL_ALIGNMENT = 0.015;
/** The widest blank between two entries, in line heights (a chapter's entry stands further apart). */
const MAX_ENTRY_GAP = 3;
/** Lines without a page number that may stand between entries: a title's first lines, a part's name. */
const MAX_LINES_BETWEEN = 2;
/** Bound on the rows one contents may hold. */
const MAX_ENTRIES = 2000;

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
  // One entry to a row: a second page number on it is another column's entry.
  for (let index = 0; index < row.lines.length - 1; index += 1) {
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

/** The entries' rows of one contents run, with the lines between them on rows of their own. */
function contentsRows(entries: readonly Entry[], between: ReadonlyMap<Entry, Row[]>): ContentBlock[][] {
  return entries.flatMap((entry) => [...(between.get(entry) ?? []).map((row) => row.lines), entry.row.lines]);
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

/** Runs of three or more contents entries, one under the other, on each page of the blocks. */
export const contentsTables: TableFinder = (blocks, pages, isFree) => {
  const byPage = new Map<number, ContentBlock[]>();
  for (let index = 0; index < blocks.length; index += 1) {
    const block = blocks[index];
    if (!mayBeCell(block) || !isFree(block)) continue;
    const page = byPage.get(block.pageIndex);
    if (page) page.push(block);
    else byPage.set(block.pageIndex, [block]);
  }
  const found: ContentBlock[][][] = [];
  for (const [pageIndex, lines] of byPage) {
    // A page none of whose lines ends in a page number holds no entry, and its rows are not read.
    if (!lines.some(mayEndEntry)) continue;
    const maxGap = MAX_ENTRY_GAP * (pages.get(pageIndex)?.medianLineHeight ?? 0);
    let entries: Entry[] = [];
    let waiting: Row[] = [];
    const between = new Map<Entry, Row[]>();
    let bottom = -Infinity;
    const close = () => {
      // Most rows of a page are no entry and close a run that holds nothing.
      if (entries.length === 0 && waiting.length === 0) return;
      if (entries.length >= MIN_ENTRIES && pagesRise(entries)) found.push(contentsRows(entries, between));
      entries = [];
      waiting = [];
      between.clear();
    };
    for (const row of rowsOf(lines)) {
      const entry = entryOf(row);
      const continues = entries.length > 0 && row.top - bottom <= maxGap && entries.length < MAX_ENTRIES;
      if (entry && continues && Math.abs(entry.labelRight - entries[0].labelRight) <= LABEL_ALIGNMENT) {
        if (waiting.length > 0) between.set(entry, waiting);
        entries.push(entry);
        waiting = [];
      } else if (entry) {
        close();
        entries.push(entry);
      } else if (continues && waiting.length < MAX_LINES_BETWEEN && row.lines.every((line) => line.rect.x + line.rect.width < entries[0].labelRight - LABEL_ALIGNMENT)) {
        waiting.push(row);
      } else {
        close();
      }
      bottom = row.bottom;
    }
    close();
  }
  return found;
};
