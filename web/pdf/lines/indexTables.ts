// The entries of a printed index: each a name, leaders and the pages it is found on ("\begin . . .
// 298, 314, 322,"), the pages carried on to the next line where they do not fit, under letter heads
// ("A", "Symbols") and group heads ("box commands:"). Read as text, a column of entries runs
// together into one paragraph, cut where a line of pages alone stands. Found in reading order
// (one column after the other), a run of entries is one table, an entry and its carried pages a row.
import type { ContentBlock } from '../../store';
import { mayBeCell, type TableFinder } from './tableRows';

/** Entries a run holds at least, one of them with a list of pages (a contents entry has one page). */
const MIN_ENTRIES = 3;
/** Heads and names without pages that may stand between two entries. */
const MAX_LINES_BETWEEN = 2;
/** Bound on the rows one index may hold. */
const MAX_ROWS = 2000;
const MIN_LEADERS = 3;
/** A page list read back from a line's end no further than this: an index line is short. */
const MAX_PAGES_LENGTH = 200;
const MAX_HEAD_LENGTH = 40;
const MAX_GROUP_HEAD_WORDS = 3;

const PAGE_LIST = /^\d{1,4}(?:\s?[–-]\s?\d{1,4})?(?:,\s*\d{1,4}(?:\s?[–-]\s?\d{1,4})?)*,?$/u;
const LETTER_HEAD = /^(?:\p{Lu}|Symbols|Numbers)$/u;
const LEADER = /[.·…]/u;
const LEADER_RUN = /[.·…] ?[.·…] ?[.·…]/u;
const SENTENCE_END = /[.!?]$/u;

type IndexLine =
  /** A name, leaders and its pages, or a name and leaders whose pages the line builder set apart. */
  | { kind: 'entry'; list: boolean; awaitsPages: boolean }
  /** Leaders and pages alone: the end of the entry whose name stands on the line before. */
  | { kind: 'leaders'; list: boolean; awaitsPages: boolean }
  /** Pages alone, carried on from the entry above. */
  | { kind: 'pages'; awaitsPages: boolean }
  /** A letter head. */
  | { kind: 'letter' }
  /** A group head ("box commands:") or a name whose leaders and pages follow on the next line. */
  | { kind: 'head' };

function isPageListChar(char: string): boolean {
  return (char >= '0' && char <= '9') || char === ',' || char === ' ' || char === '–' || char === '-';
}

/** What a line of an index is, read back from its end; undefined for any other line. */
function indexLine(line: ContentBlock): IndexLine | undefined {
  const text = line.text.trim();
  let start = text.length;
  while (start > 0 && text.length - start < MAX_PAGES_LENGTH && isPageListChar(text[start - 1])) start -= 1;
  const pages = text.slice(start).trim();
  if (pages !== '' && !PAGE_LIST.test(pages)) return undefined;
  const list = pages.includes(',');
  // A list that ends in a comma goes on in the next line.
  const awaitsPages = pages === '' || pages.endsWith(',');
  let leaders = 0;
  let before = start;
  while (before > 0 && (LEADER.test(text[before - 1]) || text[before - 1] === ' ')) {
    if (text[before - 1] !== ' ') leaders += 1;
    before -= 1;
  }
  // Leaders and pages alone, however few the leaders (". . 1, 182"), are no line of text.
  if (before === 0 && leaders > 0 && pages !== '') return { kind: 'leaders', list, awaitsPages };
  // A long name leaves room for few leaders or none ("\@sheetno 88, 109,"): a name of one word
  // before its pages is an entry still.
  if (before > 0 && (leaders >= MIN_LEADERS || (pages !== '' && !/\s/u.test(text.slice(0, before))))) {
    return { kind: 'entry', list, awaitsPages };
  }
  if (pages !== '') return start === 0 ? { kind: 'pages', awaitsPages } : undefined;
  if (line.kind === 'table') return undefined;
  if (LETTER_HEAD.test(text)) return { kind: 'letter' };
  if (line.kind !== 'paragraph' || text.length > MAX_HEAD_LENGTH || SENTENCE_END.test(text)) return undefined;
  const words = text.split(/\s+/u);
  if (words.length === 1 || (text.endsWith(':') && words.length <= MAX_GROUP_HEAD_WORDS)) return { kind: 'head' };
  return undefined;
}

/** Runs of index entries in reading order, each on one page, as tables of one row to an entry. */
export const indexTables: TableFinder = (blocks, _pages, isFree) => {
  const found: ContentBlock[][][] = [];
  let rows: ContentBlock[][] = [];
  let entries = 0;
  let hasList = false;
  let lastEntryRow = -1;
  let between = 0;
  // Whether the last row is an entry whose pages go on in the next line.
  let awaitsPages = false;
  const close = () => {
    if (entries >= MIN_ENTRIES && hasList) found.push(rows.slice(0, lastEntryRow + 1));
    awaitsPages = false;
    rows = [];
    entries = 0;
    hasList = false;
    lastEntryRow = -1;
    between = 0;
  };
  // Only a page with leaders on it may hold an index: most pages have none, and are not read further.
  const withLeaders = new Set<number>();
  for (let index = 0; index < blocks.length; index += 1) {
    const block = blocks[index];
    if (!withLeaders.has(block.pageIndex) && LEADER_RUN.test(block.text)) withLeaders.add(block.pageIndex);
  }
  if (withLeaders.size === 0) return found;
  const addEntry = (line: { list: boolean; awaitsPages: boolean }) => {
    entries += 1;
    hasList ||= line.list;
    lastEntryRow = rows.length - 1;
    between = 0;
    awaitsPages = line.awaitsPages;
  };
  let page: number | undefined;
  for (const block of blocks) {
    if (block.pageIndex !== page) {
      close();
      page = block.pageIndex;
    }
    // An entry set in a typewriter face (a program's name) is read as a listing's line: it is an entry still.
    const line = withLeaders.has(block.pageIndex) && (mayBeCell(block) || block.kind === 'table') && isFree(block) ? indexLine(block) : undefined;
    if (line === undefined || rows.length >= MAX_ROWS) {
      close();
      continue;
    }
    const last = rows.at(-1);
    switch (line.kind) {
      case 'entry':
        rows.push([block]);
        addEntry(line);
        break;
      case 'leaders':
        // The name on the line before, set apart from its leaders; or a name read elsewhere.
        if (last && between > 0) last.push(block);
        else rows.push([block]);
        addEntry(line);
        break;
      case 'pages':
        if (last && lastEntryRow === rows.length - 1 && awaitsPages) {
          last.push(block);
          hasList = true;
          awaitsPages = line.awaitsPages;
        } else close();
        break;
      case 'letter':
      case 'head':
        if (between >= MAX_LINES_BETWEEN) close();
        // A run opens with an entry, its leaders or a letter head, never with a name (the index's own title).
        if (rows.length === 0 && line.kind === 'head') break;
        rows.push([block]);
        between += 1;
        awaitsPages = false;
        break;
    }
  }
  close();
  return found;
};
