import { cleanOutlineTitle } from './outlineTitles';
import type { TocLine } from './contentsLines';
import { splitContentsEntryLine } from './contentsEntryLine';
import { collapseWhiteSpace } from '../lines/whiteSpace';

/** Reading the entries (title, printed page label, level) of a printed contents page. */

export interface TocEntry {
  title: string;
  /** The printed page reference as written: up to two letters and 1 to 4 digits, or a lower-case Roman numeral. */
  label: string;
  depth: number;
}

const LEVEL_STEP = 3;
const MIN_REMEMBERED = 2;
const MAX_REMEMBERED = 80;
const REMEMBERED_LINES = 2;
const MAX_TITLE_LENGTH = 200;
const MAX_DEPTH = 2;
const MIN_PAGE_ENTRIES = 5;
const MIN_HEADED_PAGE_ENTRIES = 3;
/** The fewest entries a contents page holds. */
export const minContentsPageEntries = MIN_HEADED_PAGE_ENTRIES;
const HEADING_LINES = 4;

const LEADER_RUN = /[.·•_…]{3}/u;
// The lookbehinds start a trailing run only where it begins: one pass over a long run.
const TRAILING_LEADER = /(?<![\s.·•_…])[\s.·•_…]+$/u;
const DIVISION_HEADING = /^(?:unit|part|section)\s+[0-9ivxlc]+\b/iu;
const SECTION_NUMBER = /^(\d+(?:\.\d+)*)[.\s]\s*\S/u;
const FIGURE_OR_TABLE = /^(?:table|figure|fig\.|box|plate|scheme|appendix\s+table)\s*\d/iu;
export const CITATION_LIKE =
  /https?:\/\/|\bdoi\b|\bet\s+al\b|\bPMID\b|\b(?:19|20)\d{2}\s*[;:]\s*\d|\b\d+\s*\(\s*\d+\s*\)\s*:\s*\d/iu;
const TOP_LEVEL_TITLE = /^(?:(?:chapter|part|unit|section)\s+\d|第\s*[0-9一二三四五六七八九十百]+\s*[章節篇])/iu;
const CONTENTS_HEADING = /^(?:detailed\s+)?(?:table\s+of\s+)?contents$|^目\s*錄$|^c\s*o\s*n\s*t\s*e\s*n\s*t\s*s$/iu;

/** Lower case, keeping only a to z, 0 to 9 and CJK ideographs. */
export function comparableText(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9\u4E00-\u9FFF]/gu, '');
}

/** The first 40 characters of a title's comparable text. */
export function comparableTitle(title: string): string {
  return comparableText(title).slice(0, 40);
}

export function looksLikeContentsHeading(text: string): boolean {
  return CONTENTS_HEADING.test(collapseWhiteSpace(text));
}

function titleFrom(text: string): string {
  return cleanOutlineTitle(collapseWhiteSpace(text).replace(TRAILING_LEADER, ''));
}

function indentLevels(lines: readonly TocLine[]): number[] {
  const levels: number[] = [];
  for (const indent of lines.map((line) => line.indent).sort((a, b) => a - b)) {
    if (levels.length === 0 || indent > levels[levels.length - 1] + LEVEL_STEP) levels.push(indent);
  }
  return levels;
}

function depthOf(title: string, indent: number, levels: readonly number[]): number {
  if (TOP_LEVEL_TITLE.test(title)) return 0;
  const number = SECTION_NUMBER.exec(title);
  if (number) return number[1].split('.').length - 1;
  const level = levels.findIndex((start) => Math.abs(start - indent) <= LEVEL_STEP);
  return level < 0 ? 0 : level;
}

/**
 * A line's cleaned text where it can be the start of a title that wraps onto the entry line
 * below it (a short line without a leader, a page number or a heading's form), else undefined.
 */
function wrappedTitleStart(text: string): string | undefined {
  const cleaned = titleFrom(text);
  const continues =
    cleaned.length >= MIN_REMEMBERED &&
    cleaned.length <= MAX_REMEMBERED &&
    !LEADER_RUN.test(text) &&
    !/\d$/u.test(cleaned) &&
    !DIVISION_HEADING.test(cleaned) &&
    !looksLikeContentsHeading(cleaned);
  return continues ? cleaned : undefined;
}

/**
 * The entries of one page's contents lines; titles that wrap are joined from up to two lines: the
 * lines straight above an entry line, back to the entry before it, that can start a title. They
 * are read only where an entry follows them (most lines of most pages are not contents).
 */
export function parsePrintedTocPage(lines: readonly TocLine[]): TocEntry[] {
  const levels = indentLevels(lines);
  const entries: TocEntry[] = [];
  let afterEntry = 0;
  lines.forEach((line, index) => {
    const entry = splitContentsEntryLine(line.text.trim());
    if (!entry) return;
    const first = entry.title;
    const remembered: string[] = [];
    if (!SECTION_NUMBER.test(first)) {
      for (let above = index - 1; above >= afterEntry && remembered.length < REMEMBERED_LINES; above -= 1) {
        const start = wrappedTitleStart(lines[above].text);
        if (start === undefined) break;
        remembered.unshift(start);
      }
    }
    afterEntry = index + 1;
    const title = titleFrom([...remembered, first].join(' '));
    if (title === '' || title.length > MAX_TITLE_LENGTH || FIGURE_OR_TABLE.test(title) || CITATION_LIKE.test(title)) {
      return;
    }
    const depth = depthOf(title, line.indent, levels);
    if (depth > MAX_DEPTH) return;
    entries.push({ title, label: entry.label, depth });
  });
  return entries;
}

/** At least 5 entries, or a contents heading among the first four lines and at least 3 entries. */
export function isContentsPage(lines: readonly TocLine[], entries: readonly TocEntry[]): boolean {
  if (entries.length >= MIN_PAGE_ENTRIES) return true;
  const headed = lines.slice(0, HEADING_LINES).some((line) => looksLikeContentsHeading(line.text));
  return headed && entries.length >= MIN_HEADED_PAGE_ENTRIES;
}
