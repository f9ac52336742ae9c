import { isRecord } from '../../store';
import { blockLabel, readableBlocks, type ReadableDocument } from '../store/readableDocument';
import { SourceResearchValidationError } from './researchErrors';

/** One source of a comparison: a readable document, or the processed pages of a PDF book. */
export interface ResearchSource {
  id: string;
  title: string;
  passages: ResearchPassage[];
}

export type ResearchPassage = {
  id: string;
  text: string;
  label: string;
  /**
   * The passage's text as an earlier reading gave it (a processed PDF page's source alone, before
   * the reader's Chinese was laid over it): a relation saved against that text still verifies.
   */
  earlierText?: string;
};

export interface ComparisonMatch {
  sourceId: string;
  passageId: string;
  label: string;
  text: string;
}

export interface SourceComparison {
  sourceId: string;
  title: string;
  matches: ComparisonMatch[];
}

export interface ComparisonResult {
  query: string;
  sourceResults: SourceComparison[];
  passageCount: number;
  characterCount: number;
}

export const comparisonLimits = {
  minSources: 2,
  maxSources: 3,
  queryLength: 200,
  passages: 10_000,
  characters: 2_000_000,
  matchesPerPage: 20,
} as const;

/** A count with the locale's digit grouping, as the messages show it. */
export function groupedNumber(value: number): string {
  return value.toLocaleString();
}

function invalid(code: SourceResearchValidationError['code'], message: string): never {
  throw new SourceResearchValidationError(code, message);
}

function isFilled(value: unknown): value is string {
  return typeof value === 'string' && value.trim().length > 0;
}

/** The text passages of a readable document: every block but images and source tables, in order. */
export function readablePassages(document: ReadableDocument): ResearchPassage[] {
  return readableBlocks(document)
    .filter((block) => block.kind !== 'image' && block.kind !== 'source-table')
    .map((block) => ({ id: block.blockId, text: block.text, label: blockLabel(block) }));
}

/** A readable document as a comparison source. */
export function readableResearchSource(document: ReadableDocument): ResearchSource {
  return { id: document.id, title: document.title, passages: readablePassages(document) };
}

function checkSources(sources: unknown): ResearchSource[] {
  if (!Array.isArray(sources)) invalid('invalid-source', '來源資料不完整，請重新整理後再試。');
  const ids = new Set<string>();
  for (const source of sources as unknown[]) {
    if (!isRecord(source) || !isFilled(source.id) || !isFilled(source.title) || !Array.isArray(source.passages)) {
      invalid('invalid-source', '來源資料不完整，請重新整理後再試。');
    }
    const passageIds = new Set<string>();
    for (const passage of source.passages as unknown[]) {
      if (
        !isRecord(passage) ||
        !isFilled(passage.id) ||
        passageIds.has(passage.id) ||
        typeof passage.text !== 'string' ||
        typeof passage.label !== 'string'
      ) {
        invalid('invalid-source', '來源段落資料不完整，請重新整理後再試。');
      }
      passageIds.add(passage.id as string);
    }
    if (ids.has(source.id as string)) invalid('duplicate-source', '來源識別不能重複。');
    ids.add(source.id as string);
  }
  return sources as ResearchSource[];
}

/** The chosen sources, in the order chosen, after the selection and source checks. */
export function chosenSources(sources: unknown, chosenIds: readonly string[]): ResearchSource[] {
  if (chosenIds.length < comparisonLimits.minSources) invalid('selection-too-small', '請至少選取 2 個來源。');
  if (chosenIds.length > comparisonLimits.maxSources) invalid('selection-too-large', '一次最多比較 3 個來源。');
  if (new Set(chosenIds).size !== chosenIds.length) invalid('duplicate-source', '比較來源不能重複。');
  const byId = new Map(checkSources(sources).map((source) => [source.id, source]));
  return chosenIds.map((id) => byId.get(id) ?? invalid('source-not-found', '選取的來源目前找不到，請重新選取。'));
}

const positionPattern = /\d+(?::\d+)*(?:\s*[–—-]\s*\d+(?::\d+)*)?/g;

/**
 * The part of a label that says where a passage sits: its numbers and times. The label's fixed
 * words ("第", "段", "頁", "原文"…) are the same for every passage, so they are never searched.
 */
export function labelPosition(label: string): string {
  return (label.match(positionPattern) ?? []).join(' ');
}

function searchTerms(query: unknown): { trimmed: string; terms: string[] } {
  if (!isFilled(query)) invalid('query-empty', '請輸入想對照的關鍵字。');
  if (query.length > comparisonLimits.queryLength) invalid('query-too-long', '關鍵字最多 200 個字，請縮短後再試。');
  const trimmed = query.trim();
  return { trimmed, terms: trimmed.toLocaleLowerCase().split(/\s+/u).filter(Boolean) };
}

/** The message of a comparison over more passages or characters than the device compares at once. */
export function sourceLimitMessage(): string {
  return `選取的來源超過本機對照上限（10000 段或 ${groupedNumber(comparisonLimits.characters)} 字），請減少來源或分批比較。`;
}

/**
 * Every passage of the chosen sources that holds all the query's words (any case, any order),
 * in its label's position or in its text, listed source by source in the order chosen.
 */
export function compareSources(sources: unknown, chosenIds: readonly string[], query: unknown): ComparisonResult {
  const chosen = chosenSources(sources, chosenIds);
  const { trimmed, terms } = searchTerms(query);
  let passageCount = 0;
  let characterCount = 0;
  for (const source of chosen) {
    passageCount += source.passages.length;
    for (const passage of source.passages) characterCount += passage.text.length + passage.label.length;
  }
  if (passageCount > comparisonLimits.passages || characterCount > comparisonLimits.characters) {
    invalid('source-limit', sourceLimitMessage());
  }
  const sourceResults = chosen.map((source) => ({
    sourceId: source.id,
    title: source.title,
    matches: source.passages
      .filter((passage) => {
        const haystack = `${labelPosition(passage.label)}\n${passage.text}`.toLocaleLowerCase();
        return terms.every((term) => haystack.includes(term));
      })
      .map((passage) => ({ sourceId: source.id, passageId: passage.id, label: passage.label, text: passage.text })),
  }));
  return { query: trimmed, sourceResults, passageCount, characterCount };
}

export interface MatchSegment {
  text: string;
  match: boolean;
}

/**
 * A matched passage's text cut where the query's words occur (any case), for the comparison to
 * mark them. Text whose lower case changes its length is given back whole, unmarked.
 */
export function matchSegments(text: string, query: string): MatchSegment[] {
  const terms = query.trim().toLocaleLowerCase().split(/\s+/u).filter(Boolean);
  const lower = text.toLocaleLowerCase();
  if (terms.length === 0 || lower.length !== text.length) return text === '' ? [] : [{ text, match: false }];
  const marked = new Array<boolean>(text.length).fill(false);
  for (const term of terms) {
    for (let at = lower.indexOf(term); at !== -1; at = lower.indexOf(term, at + 1)) marked.fill(true, at, at + term.length);
  }
  const segments: MatchSegment[] = [];
  for (let start = 0; start < text.length; ) {
    let end = start + 1;
    while (end < text.length && marked[end] === marked[start]) end += 1;
    segments.push({ text: text.slice(start, end), match: marked[start] });
    start = end;
  }
  return segments;
}

export interface MatchedLine {
  text: string;
  /** The query's words in this line, as ranges [from, to) of its text. */
  marks: [number, number][];
}

/**
 * A matched passage's lines (a processed page's passage is its Chinese over its source, a line
 * each), each with where the query's words occur in it, for the comparison to set each line as a
 * passage of its own with its words marked.
 */
export function matchedLines(text: string, query: string): MatchedLine[] {
  const lines: MatchedLine[] = [{ text: '', marks: [] }];
  for (const segment of matchSegments(text, query)) {
    segment.text.split('\n').forEach((part, index) => {
      if (index > 0) lines.push({ text: '', marks: [] });
      const line = lines[lines.length - 1];
      if (segment.match && part !== '') line.marks.push([line.text.length, line.text.length + part.length]);
      line.text += part;
    });
  }
  return lines;
}
