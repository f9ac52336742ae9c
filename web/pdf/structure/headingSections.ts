import type { DocumentSection } from '../../store';
import { CITATION_LIKE } from './contentsEntries';
import {
  ARTICLE,
  BAR_HEADING,
  BARE_CHAPTER_NUMBER,
  CHAPTER_HEADING,
  CHINESE_CHAPTER,
  headingLevel,
  isMostlyUpperCase,
  isRomanChapterForLevel,
  LABELLED_NUMBER,
  NUMBERED_SECTION,
  ROMAN_CHAPTER,
  romanNumeralValue,
} from './headingPatterns';
import { collapseWhiteSpace } from '../lines/whiteSpace';
import { buildDocumentSections, type OutlineEntry } from './sectionBuilder';

/**
 * Sections from the headings the book map collects: numbered chapter chains and sections in long
 * books, conventional section names in short papers, and one section per page for handouts.
 */

/** A heading as the book map records it; only records of kind "heading" are used. */
export interface HeadingRecord {
  kind: string;
  text: string;
  pageIndex: number;
  readingOrder: number;
}

export const minUsefulDetectedSections = 3;

/** The largest plausible number of chapters of a book of `pageCount` pages. */
export function maxUsefulDetectedChapters(pageCount: number): number {
  return Math.max(12, Math.floor(pageCount / 4));
}

const MIN_CHAIN = 3;
const MIN_CHAIN_SPAN = 0.4;
const CONTENTS_CHAPTER_HEADINGS = 2;
const CONTENTS_LEADER_HEADINGS = 2;
const CONTENTS_LEVELLED_HEADINGS = 7;
const MAX_PAGE_ENTRIES = 7;
const MAX_NUMBERED_TITLE = 72;
const MAX_SHORT_DOCUMENT_PAGES = 80;
const MAX_PAGE_SECTION_PAGES = 30;
const MAX_BAR_FOLLOWER_WORDS = 4;
const MAX_CHAPTER_FOLLOWERS = 3;

const DOT_LEADER = /(?:\.\s*){3,}|(?:·\s*){3,}|(?:_\s*){3,}/u;
const LEADER_PAGE_NUMBER = /(?:\.{2,}|…|\s{3,})\s*[eSs]?\d{1,5}$/u;
const HEADING_CITATION = new RegExp(`${CITATION_LIKE.source}|\\bpp?\\.\\s*\\d+\\s*[-–]\\s*\\d`, 'iu');
const EXCLUDED_START =
  /^(?:references?|bibliography|acknowledg(?:e)?ments?|declaration of conflict of interest|conflicts? of interest|table|figure|key words?|abbreviations?)\b/iu;
const BACK_MATTER_START =
  /^(?:references|reference|bibliography|reference list|further reading|chapter review|review questions|interactive link questions|critical thinking questions)/iu;
const BACK_MATTER_END = /^(?:(?:chapter|part|unit)\s+\d|\d{1,2}\s*[|｜:–—]\s*\S|第\s*[0-9一二三四五六七八九十百]+\s*[章節篇])/iu;
const CLOSING_PUNCTUATION = /[.,;:]$/u;
const APPARATUS_TITLE = /^(?:chapter outline|key terms|learning objectives|chapter review|review questions)$/iu;
const CONVENTIONAL_SECTION =
  /^(?:abstract|introduction|background|methods?|results?|discussion|conclusions?|summary|recommendations?|risk stratification|clinical pathway|management(?: and monitoring)?|monitoring|other lipid targets?)$/iu;

interface Candidate {
  text: string;
  pageIndex: number;
  readingOrder: number;
  level: number | undefined;
}

function orderedHeadings(headings: readonly HeadingRecord[]): HeadingRecord[] {
  return headings
    .filter((heading) => heading.kind === 'heading')
    .sort((a, b) => a.pageIndex - b.pageIndex || a.readingOrder - b.readingOrder);
}

function hasLeader(text: string): boolean {
  return DOT_LEADER.test(text) || LEADER_PAGE_NUMBER.test(text);
}

function isChapterShaped(text: string): boolean {
  return (
    BARE_CHAPTER_NUMBER.test(text) ||
    CHAPTER_HEADING.test(text) ||
    LABELLED_NUMBER.test(text) ||
    CHINESE_CHAPTER.test(text) ||
    isRomanChapterForLevel(text)
  );
}

/** Headings off contents-like pages (pages crowded with chapter numbers, leaders or levelled headings). */
function candidatesOf(headings: readonly HeadingRecord[]): Candidate[] {
  const all = orderedHeadings(headings).map((heading) => {
    const text = collapseWhiteSpace(heading.text);
    return { text, pageIndex: heading.pageIndex, readingOrder: heading.readingOrder, level: headingLevel(text) };
  });
  const counts = new Map<number, { chapters: number; leaders: number; levelled: number }>();
  for (const candidate of all) {
    const count = counts.get(candidate.pageIndex) ?? { chapters: 0, leaders: 0, levelled: 0 };
    if (isChapterShaped(candidate.text)) count.chapters += 1;
    if (hasLeader(candidate.text)) count.leaders += 1;
    if (candidate.level !== undefined) count.levelled += 1;
    counts.set(candidate.pageIndex, count);
  }
  const contentsLike = (page: number) => {
    const count = counts.get(page)!;
    return (
      count.chapters > CONTENTS_CHAPTER_HEADINGS ||
      count.leaders > CONTENTS_LEADER_HEADINGS ||
      count.levelled > CONTENTS_LEVELLED_HEADINGS
    );
  };
  return all.filter((candidate) => !contentsLike(candidate.pageIndex));
}

function chainKey(text: string): { label: string; number: number } | undefined {
  const chapter = CHAPTER_HEADING.exec(text);
  if (chapter) return { label: (chapter[1] ?? '').toLowerCase(), number: Number(chapter[2]) };
  const roman = ROMAN_CHAPTER.exec(text);
  const value = roman ? romanNumeralValue(roman[2]) : undefined;
  return roman && value !== undefined ? { label: roman[1].toLowerCase(), number: value } : undefined;
}

/**
 * The longest run of chapters numbered one after another on later and later pages, or none.
 * Candidates come in page order, so the best chain ending at each (label, number) is kept as the
 * pages go by and only published once the page is over (a chain needs an earlier page).
 */
function chapterChain(candidates: readonly Candidate[], pageCount: number): Set<Candidate> | undefined {
  const keyed = candidates
    .map((candidate) => ({ candidate, key: chainKey(candidate.text) }))
    .filter((item): item is { candidate: Candidate; key: { label: string; number: number } } => !!item.key);
  const length: number[] = [];
  const previous: number[] = [];
  const first: number[] = [];
  const bestEnding = new Map<string, number>();
  const keyOf = (label: string, number: number) => `${label}\u0000${number}`;
  let pageStart = 0;
  keyed.forEach((item, i) => {
    if (i > 0 && item.candidate.pageIndex !== keyed[i - 1].candidate.pageIndex) {
      for (let j = pageStart; j < i; j += 1) publish(j);
      pageStart = i;
    }
    const before = bestEnding.get(keyOf(item.key.label, item.key.number - 1));
    length[i] = before === undefined ? 1 : length[before] + 1;
    previous[i] = before ?? -1;
    first[i] = before === undefined ? i : first[before];
  });
  function publish(j: number) {
    const key = keyOf(keyed[j].key.label, keyed[j].key.number);
    const held = bestEnding.get(key);
    if (held === undefined || length[j] > length[held]) bestEnding.set(key, j);
  }
  let best = -1;
  keyed.forEach((item, i) => {
    const span = (item.candidate.pageIndex - keyed[first[i]].candidate.pageIndex + 1) / pageCount;
    const fits = length[i] >= MIN_CHAIN && length[i] <= maxUsefulDetectedChapters(pageCount) && span >= MIN_CHAIN_SPAN;
    if (fits && (best < 0 || length[i] > length[best])) best = i;
  });
  if (best < 0) return undefined;
  const chain = new Set<Candidate>();
  for (let i = best; i >= 0; i = previous[i]) chain.add(keyed[i].candidate);
  return chain;
}

function consecutiveSections(candidates: readonly Candidate[]): Set<Candidate> {
  const expected = new Map<string, number>();
  const taken = new Set<Candidate>();
  for (const candidate of candidates) {
    const match = NUMBERED_SECTION.exec(candidate.text);
    const parts = match ? match[1].split('.') : [];
    if (parts.length < 2) continue;
    const parent = parts.slice(0, -1).join('.');
    const next = expected.get(parent) ?? 1;
    if (Number(parts[parts.length - 1]) !== next) continue;
    expected.set(parent, next + 1);
    taken.add(candidate);
  }
  return taken;
}

function consecutiveArticles(candidates: readonly Candidate[]): Set<Candidate> {
  let next = 1;
  const taken = new Set<Candidate>();
  for (const candidate of candidates) {
    const match = ARTICLE.exec(candidate.text);
    if (!match || Number(match[1]) !== next) continue;
    next += 1;
    taken.add(candidate);
  }
  return taken;
}

/** Headings inside reference lists and review apparatus, up to the next chapter heading. */
function backMatterRegions(candidates: readonly Candidate[]): Set<Candidate> {
  const excluded = new Set<Candidate>();
  let open = false;
  for (const candidate of candidates) {
    if (open && BACK_MATTER_END.test(candidate.text)) open = false;
    if (!open && BACK_MATTER_START.test(candidate.text)) open = true;
    if (open) excluded.add(candidate);
  }
  return excluded;
}

function upperFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function detectedTitle(heading: Candidate, candidates: readonly Candidate[], position: number): string {
  const h = heading.text;
  const samePageAfter: Candidate[] = [];
  for (let i = position + 1; i < candidates.length && candidates[i].pageIndex === heading.pageIndex; i += 1) {
    samePageAfter.push(candidates[i]);
  }
  if (BAR_HEADING.test(h) && isMostlyUpperCase(h)) {
    const follower = samePageAfter.find(
      (other) =>
        other.level === undefined &&
        isMostlyUpperCase(other.text) &&
        !APPARATUS_TITLE.test(other.text) &&
        other.text.split(' ').length <= MAX_BAR_FOLLOWER_WORDS,
    );
    if (follower) return `${h} ${follower.text}`;
  }
  if (!BARE_CHAPTER_NUMBER.test(h)) return h;
  const followers = samePageAfter
    .filter((other) => other.readingOrder > heading.readingOrder && other.level === undefined)
    .sort((a, b) => a.readingOrder - b.readingOrder)
    .slice(0, MAX_CHAPTER_FOLLOWERS)
    .filter((other) => other.text.length >= 2 && other.text.length <= 100);
  const taken: string[] = [];
  for (const follower of followers) {
    if (isMostlyUpperCase(follower.text) !== isMostlyUpperCase(followers[0].text)) break;
    taken.push(follower.text);
  }
  return taken.length > 0 ? `${upperFirst(h)}: ${taken.join(' ')}` : h;
}

/** Sections from numbered chapter chains, consecutive sections and articles among the book's headings. */
export function buildDetectedSections(
  headings: readonly HeadingRecord[],
  documentId: string,
  pageCount: number,
): DocumentSection[] {
  if (pageCount <= 0) return [];
  const candidates = candidatesOf(headings);
  const chain = chapterChain(candidates, pageCount);
  let accepted: ReadonlySet<Candidate>;
  if (chain) {
    const sections = consecutiveSections(candidates);
    const articles = consecutiveArticles(candidates);
    accepted = new Set(candidates.filter((c) => chain.has(c) || sections.has(c) || articles.has(c)));
  } else {
    accepted = new Set(candidates);
  }
  const backMatter = backMatterRegions(candidates);
  const seen = new Set<string>();
  const entries: Array<OutlineEntry & { pageIndex: number }> = [];
  candidates.forEach((candidate, position) => {
    if (!accepted.has(candidate)) return;
    const { text, level } = candidate;
    if (level === undefined || level > 2) return;
    if (HEADING_CITATION.test(text) || hasLeader(text) || EXCLUDED_START.test(text)) return;
    const numbered = NUMBERED_SECTION.test(text);
    if ((level > 0 || numbered) && (CLOSING_PUNCTUATION.test(text) || text.length > MAX_NUMBERED_TITLE)) return;
    if (backMatter.has(candidate)) return;
    const title = detectedTitle(candidate, candidates, position);
    const key = title.toLowerCase();
    if (seen.has(key)) return;
    seen.add(key);
    entries.push({ title, depth: level, pageIndex: candidate.pageIndex, readingOrder: candidate.readingOrder });
  });
  const perPage = new Map<number, number>();
  for (const entry of entries) perPage.set(entry.pageIndex, (perPage.get(entry.pageIndex) ?? 0) + 1);
  const kept = entries.filter((entry) => perPage.get(entry.pageIndex)! <= MAX_PAGE_ENTRIES);
  if (kept.length === 0) return [];
  const top = Math.min(...kept.map((entry) => entry.depth));
  const sections = buildDocumentSections(
    kept.map((entry) => ({ ...entry, depth: entry.depth - top })),
    documentId,
    pageCount,
    { idPrefix: 'detected', source: 'detected-heading' },
  );
  const roots = sections.filter((section) => section.depth === 0).length;
  return roots > maxUsefulDetectedChapters(pageCount) ? [] : sections;
}

function isShoutedHeading(text: string): boolean {
  const latin = text.match(/\p{Script=Latin}/gu) ?? [];
  const upper = latin.filter((letter) => /\p{Lu}/u.test(letter)).length;
  return text.split(' ').length >= 2 && latin.length >= 4 && upper >= 0.8 * latin.length;
}

/**
 * Sections from the conventional section names (or upper-case headings) of a paper of at most 80
 * pages; none when there are more than a book of its length could have chapters (the labels of a
 * set of drawings, say).
 */
export function buildShortDocumentSections(
  headings: readonly HeadingRecord[],
  documentId: string,
  pageCount: number,
): DocumentSection[] {
  if (pageCount <= 0 || pageCount > MAX_SHORT_DOCUMENT_PAGES) return [];
  const seen = new Set<string>();
  const entries: OutlineEntry[] = [];
  for (const heading of orderedHeadings(headings)) {
    const text = collapseWhiteSpace(heading.text);
    if (text.length < 4 || text.length > 100 || EXCLUDED_START.test(text)) continue;
    if (!CONVENTIONAL_SECTION.test(text) && !isShoutedHeading(text)) continue;
    const key = text.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    entries.push({ title: text, depth: 0, pageIndex: heading.pageIndex, readingOrder: heading.readingOrder });
  }
  if (entries.length > maxUsefulDetectedChapters(pageCount)) return [];
  return buildDocumentSections(entries, documentId, pageCount, {
    idPrefix: 'short-document',
    source: 'detected-heading',
  });
}

/** One section per page ("第 3 頁") for a document of at most 30 pages. */
export function buildShortDocumentPageSections(documentId: string, pageCount: number): DocumentSection[] {
  if (pageCount <= 0 || pageCount > MAX_PAGE_SECTION_PAGES) return [];
  const entries = Array.from({ length: pageCount }, (_, i) => ({ title: `第 ${i + 1} 頁`, depth: 0, pageIndex: i }));
  return buildDocumentSections(entries, documentId, pageCount, { idPrefix: 'document-page', source: 'detected-heading' });
}

/** Exactly two root chapters numbered in sequence whose starts span at least 40 % of the book. */
export function hasTrustworthyChapterPair(sections: readonly DocumentSection[], pageCount: number): boolean {
  const roots = sections.filter((section) => section.depth === 0);
  if (roots.length !== 2 || pageCount <= 0) return false;
  const [first, second] = roots.map((root) => CHAPTER_HEADING.exec(root.title));
  if (!first || !second || Number(second[2]) !== Number(first[2]) + 1) return false;
  return (roots[1].pageStart - roots[0].pageStart + 1) / pageCount >= MIN_CHAIN_SPAN;
}
