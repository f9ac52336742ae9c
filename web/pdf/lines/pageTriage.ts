import {
  affiliationCount,
  isBareCellBlock,
  isBylineBlock,
  isCitationBlock,
  isClosedSentence,
  isCopyrightLine,
  isFigureCaptionText,
  isLeaderEntryBlock,
  isProseSentence,
  isReviewApparatusHeading,
  isShellCommandBlock,
  isTableCaptionText,
  isTableNoteBlock,
} from './blockTests';
import { alphabeticWordCount } from './lineKinds';
import { isPanelLabel, REFERENCES_HEADING } from './paragraphs';
import { hasScrambledTextLayer } from './scrambledText';
import { hasUnreadableTextLayer, lookOverText } from './unreadableText';

export const minBibliographyEntries = 12;
export const maxCitationShare = 0.7;
export const minMeanAlphabeticWordsPerBlock = 8;
export const maxBareCellRatio = 0.6;

const REFERENCES_SHARE = 0.5;
const TABULAR_BARE_CELL_SHARE = 0.4;
const LONG_BLOCK_WORDS = 20;
const BODY_PROSE_WORDS = 40;
const SHORT_CONTINUATION_WORDS = 12;
const MIN_SENTENCE_WORDS = 3;
const DASH_END = /[-–—]\s*$/u;
const SMALL_LETTER = /\p{Ll}/u;
const BARE_CHAPTER_LABEL = /^(?:chapter|part|section|unit)\s+(?:\d{1,3}|[IVXLC]{1,6})\.?$/iu;
const BARE_NUMBER = /^\d{1,3}$/u;
const LEADER_RUN = /(?:[.·•_]\s*){4,}/u;
const MIN_PASSAGE_WORDS = 2;
/** A title block's lines: title, subtitle, author, place and date. */
const MAX_TITLE_LINES = 5;

export type SourceOnlyReason = 'references' | 'tabular' | 'figure';

export const sourceOnlyNotices: Readonly<Record<SourceOnlyReason, string>> = {
  references: '本頁以原文呈現（參考文獻頁）',
  tabular: '本頁以原文呈現（表格頁）',
  figure: '本頁以原文呈現（圖表頁）',
};

export interface TriageBlock {
  blockId: string;
  text: string;
  /** The block's kind, where known: a caption's or a note's sentence is not body prose, and a
   * listing (kind "table") is source material the translation leaves as it is. */
  kind?: string;
}

export type PageTriage<B extends TriageBlock = TriageBlock> =
  | { decision: 'translate'; reason: null; notice: null; blocks: B[]; withheldBlockIds: string[] }
  | { decision: 'source-only'; reason: SourceOnlyReason; notice: string; blocks: B[]; withheldBlockIds: string[] };

export interface Partition<B> {
  kept: B[];
  withheld: B[];
}

function words(block: { text: string }): number {
  return alphabeticWordCount(block.text.trim());
}

function split<B>(blocks: readonly B[], withheld: (block: B, index: number) => boolean): Partition<B> {
  const result: Partition<B> = { kept: [], withheld: [] };
  blocks.forEach((block, index) => (withheld(block, index) ? result.withheld : result.kept).push(block));
  return result;
}

/** Holds back bibliography entries, their short continuations and the heading above them. */
export function partitionCitationBlocks<B extends { text: string }>(blocks: readonly B[]): Partition<B> {
  const marked = blocks.map((block) => isCitationBlock(block));
  for (let i = 1; i < blocks.length; i += 1) {
    if (marked[i] || !marked[i - 1]) continue;
    marked[i] = DASH_END.test(blocks[i - 1].text.trim()) || words(blocks[i]) < SHORT_CONTINUATION_WORDS;
  }
  blocks.forEach((block, i) => {
    if (!marked[i] && REFERENCES_HEADING.test(block.text.trim()) && marked[i + 1]) marked[i] = true;
  });
  return split(blocks, (_, i) => marked[i]);
}

/** An entry's opening: its number, or a name or title up to its first comma or full stop ("Harnad,"). */
const ENTRY_OPENING = /^(?:\[\d{1,3}\]|\d{1,3}\.)\s|^\p{Lu}[^,.]{0,60}[,.]/u;
/** What every entry gives: a year, or where the work is found. */
const ENTRY_YEAR_OR_ADDRESS = /\b(?:1[5-9]|20)\d{2}[a-z]?\b|\bhttps?:\/\/|\bwww\./iu;

/**
 * The rest of a reference list whose entries are held back one by one: under a references heading,
 * the blocks the paragraph reader set apart after it (kind "footnote") that are citations or read
 * as entries (an opening number or name, and a year or an address), up to the first that is
 * neither, where one of them is a citation; and the heading. Entries in a form the citation test
 * does not know (a name and title without initials) are then held back with the rest of their list
 * instead of translated between them.
 */
function referenceListBlocks<B extends TriageBlock>(blocks: readonly B[], citations: ReadonlySet<B>): Set<B> {
  const listed = new Set<B>();
  const isEntry = (block: B) =>
    block.kind === 'footnote' &&
    (citations.has(block) || (ENTRY_OPENING.test(block.text.trim()) && ENTRY_YEAR_OR_ADDRESS.test(block.text)));
  blocks.forEach((block, i) => {
    if (block.kind === 'footnote' || !REFERENCES_HEADING.test(block.text.trim())) return;
    let end = i + 1;
    while (end < blocks.length && isEntry(blocks[end])) end += 1;
    const entries = blocks.slice(i + 1, end);
    if (entries.some((entry) => citations.has(entry))) for (const entry of [block, ...entries]) listed.add(entry);
  });
  return listed;
}

/** Holds back copyright lines, bylines, affiliations and chapter labels of a front-matter page. */
export function partitionFrontMatterBlocks<B extends { text: string }>(blocks: readonly B[]): Partition<B> {
  if (!blocks.some((block) => isCopyrightLine(block.text))) return { kept: [...blocks], withheld: [] };
  return split(blocks, (block) => {
    const text = block.text.trim();
    const copyright = isCopyrightLine(text);
    const affiliations = affiliationCount(text);
    const isLongProse = words(block) >= LONG_BLOCK_WORDS && !copyright && affiliations < 2;
    return (
      !isLongProse &&
      (copyright ||
        BARE_CHAPTER_LABEL.test(text) ||
        BARE_NUMBER.test(text) ||
        affiliations >= 1 ||
        isBylineBlock(block))
    );
  });
}

/** Holds back the body of each table: the blocks after a table caption up to the next prose. */
export function partitionTableBlocks<B extends { text: string }>(blocks: readonly B[]): Partition<B> {
  const body = new Set<number>();
  let i = 0;
  while (i < blocks.length) {
    if (!isTableCaptionText(blocks[i].text)) {
      i += 1;
      continue;
    }
    let end = i + 1;
    while (end < blocks.length) {
      const text = blocks[end].text;
      if (isProseSentence(text) || isFigureCaptionText(text) || isTableCaptionText(text)) break;
      end += 1;
    }
    if (end - (i + 1) >= 2) {
      for (let j = i + 1; j < end; j += 1) body.add(j);
      i = end;
    } else {
      i += 1;
    }
  }
  return split(blocks, (_, index) => body.has(index));
}

/**
 * On a page of tables, keeps only captions, notes and the body's text: its long passages, and
 * outside the tables' bodies (the blocks after a table's caption up to the next prose) its
 * headings and its sentences however short ("Everyone should be impressed."). A table's cells
 * are kept as set, a bold one read as a heading too (a heading of one word in capitals, "KEY", is
 * taken for one), but the title and short paragraphs of a paper's page with a table and a plot on
 * it are no cells.
 */
export function partitionTablePageBlocks<B extends { text: string; kind?: string }>(blocks: readonly B[]): Partition<B> {
  const bodies = new Set(partitionTableBlocks(blocks).withheld);
  return split(blocks, (block) => {
    const wordCount = words(block);
    const isBodyText = (block.kind === 'heading' && (wordCount >= MIN_PASSAGE_WORDS || SMALL_LETTER.test(block.text))) || isShortSentence(block, wordCount);
    return !(
      isTableCaptionText(block.text) ||
      isFigureCaptionText(block.text) ||
      isTableNoteBlock(block) ||
      isProseSentence(block.text) ||
      wordCount >= LONG_BLOCK_WORDS ||
      (isBodyText && !bodies.has(block))
    );
  });
}

/** A sentence of the body that ends as one does, of a few words at least: "We conclude that students like coffee." */
function isShortSentence(block: { text: string; kind?: string }, wordCount: number): boolean {
  return (block.kind === undefined || block.kind === 'paragraph') && isClosedSentence(block.text) && wordCount >= MIN_SENTENCE_WORDS;
}

/**
 * A passage of the body in words, however short and however it ends ("to Delores", "Umfang: 5–6
 * Seiten (…)"): not a cell of figures, nor a contents entry led by a run of dots to its page number.
 */
function isWordPassage(block: TriageBlock): boolean {
  return (
    (block.kind === undefined || block.kind === 'paragraph') &&
    words(block) >= MIN_PASSAGE_WORDS &&
    !isBareCellBlock(block) &&
    !LEADER_RUN.test(block.text)
  );
}

function sourceOnlyReason(n: number, c: number, d: number, b: number): SourceOnlyReason | undefined {
  if (b > 0) return 'tabular';
  if (n > 0 && c / n >= REFERENCES_SHARE) return 'references';
  if (d >= TABULAR_BARE_CELL_SHARE) return 'tabular';
  return undefined;
}

function sourceOnly<B extends TriageBlock>(reason: SourceOnlyReason, blocks: readonly B[]): PageTriage<B> {
  return {
    decision: 'source-only',
    reason,
    notice: sourceOnlyNotices[reason],
    blocks: [],
    withheldBlockIds: blocks.map((block) => block.blockId),
  };
}

function translate<B extends TriageBlock>(blocks: B[], withheld: readonly B[]): PageTriage<B> {
  return {
    decision: 'translate',
    reason: null,
    notice: null,
    blocks,
    withheldBlockIds: withheld.map((block) => block.blockId),
  };
}

/** What the caller knows of the page beyond its blocks' texts. */
export interface TriageOptions {
  /** Whether a figure was detected on the page: only then may the page be held back as one. */
  hasFigure?: boolean;
}

/**
 * Decides whether a page is translated or shown in its source language, and which of its
 * paragraph blocks are held back from translation.
 */
export function triagePageBlocks<B extends TriageBlock>(
  blocks: readonly B[],
  { hasFigure = false }: TriageOptions = {},
): PageTriage<B> {
  const n = blocks.length;
  const { kept: k1, withheld: citations } = partitionCitationBlocks(blocks);
  const c = citations.length;
  const { kept: k2, withheld: frontMatter } = partitionFrontMatterBlocks(k1);
  const { kept: candidates, withheld: labels } = split(
    k2,
    (block) => isPanelLabel(block.text) || isShellCommandBlock(block) || block.kind === 'table' || isLeaderEntryBlock(block),
  );
  const { kept: prose, withheld: tableBodies } = partitionTableBlocks(candidates);
  const b = tableBodies.length;
  const translated = () => {
    // A reference list's other entries are held back on a page found to be translated; they do not
    // count towards a references page, which it is only where nothing else is left to translate.
    const listed = c === 0 ? new Set<B>() : referenceListBlocks(blocks, new Set(citations));
    const kept = prose.filter((block) => !listed.has(block));
    if (kept.length === 0) return sourceOnly('references', blocks);
    return translate(kept, [
      ...citations,
      ...frontMatter,
      ...labels,
      ...tableBodies,
      ...prose.filter((block) => listed.has(block)),
    ]);
  };

  const salvage = (onNone: () => PageTriage<B>): PageTriage<B> => {
    if ((n > 0 && c / n >= REFERENCES_SHARE) || !candidates.some((block) => isTableCaptionText(block.text))) {
      return onNone();
    }
    const tablePage = partitionTablePageBlocks(candidates);
    if (tablePage.kept.length === 0) return onNone();
    return translate(tablePage.kept, [...citations, ...frontMatter, ...labels, ...tablePage.withheld]);
  };
  // Short text that fits no other reason is a figure's only where the page has a figure; on a
  // page without one, or where the text is the commentary of listings, body sentences among it
  // (not a caption's or a note's) are translated, and the rest reads as a table.
  const isBodySentence = (block: B) => (block.kind === undefined || block.kind === 'paragraph') && isProseSentence(block.text);
  const otherwise = (): PageTriage<B> => {
    // Short sentences among listings are the code's commentary (a documented program's page).
    const listingCommentary = labels.some((block) => block.kind === 'table') && prose.some(isBodySentence);
    // A paragraph of the body beside the figures (their text is not among the blocks) makes the
    // page one of text with figures in it, however short the page's other blocks (examples, labels).
    const bodyParagraph = prose.some(
      (block) => (block.kind === undefined || block.kind === 'paragraph') && isProseSentence(block.text) && words(block) >= BODY_PROSE_WORDS,
    );
    if (hasFigure && !listingCommentary && !bodyParagraph) return sourceOnly('figure', blocks);
    return prose.some(isBodySentence) ? translated() : sourceOnly('tabular', blocks);
  };
  const byReason = (reason: SourceOnlyReason | undefined) => (reason ? sourceOnly(reason, blocks) : otherwise());

  // A listing's names (camelCase, control words) are code, not words that lost their spaces.
  const text = blocks.filter((block) => block.kind !== 'table');
  // One look over the text clears most pages of both faults; a listing's lines are measured for neither.
  const look = lookOverText(text);
  if (n === 0 || (look.mayHoldFusedToken && hasScrambledTextLayer(text)) || hasUnreadableTextLayer(text, look)) {
    return sourceOnly('figure', blocks);
  }
  if (prose.length === 0) return byReason(sourceOnlyReason(n, c, 0, b));
  const wordCounts = prose.map(words);
  // A page of headings alone (a part's or a chapter's title page, its folio beside them), or of
  // headings and whole sentences however short (a chapter's opening), is no table: it is translated.
  // So is a page whose body is one passage of words besides a title block's lines (a dedication,
  // a title page, a chapter's opening note): a table has rows of cells, and one passage makes no
  // rows. Many short titles beside it are more likely a table's cells read as titles.
  // An index's entries held back beside a heading leave no title page: the page is the index's.
  if (!hasFigure && b === 0 && !labels.some(isLeaderEntryBlock)) {
    const titles = split(prose, (block) => BARE_NUMBER.test(block.text.trim()));
    const wordCountOf = new Map(prose.map((block, index) => [block, wordCounts[index]]));
    const others = titles.kept.filter((block) => block.kind !== 'heading' && !isShortSentence(block, wordCountOf.get(block)!));
    const headings = titles.kept.filter((block) => block.kind === 'heading').length;
    const titled = others.length === 0 && prose.some((block) => block.kind === 'heading');
    const passage =
      c === 0 && labels.length === 0 && headings <= MAX_TITLE_LINES && others.length === 1 && isWordPassage(others[0]);
    if (titled || passage) {
      return translate(titles.kept, [...citations, ...frontMatter, ...labels, ...titles.withheld]);
    }
  }
  if (c >= minBibliographyEntries && c / n >= maxCitationShare) return sourceOnly('references', blocks);

  // A heading is set apart as a title, not a table's cell, however short and numbered.
  const d = prose.filter((block) => block.kind !== 'heading' && isBareCellBlock(block)).length / prose.length;
  const f = wordCounts.reduce((sum, count) => sum + count, 0) / prose.length;
  const p = wordCounts.filter((count) => count >= LONG_BLOCK_WORDS).length;
  const r = b === 0 && prose.some((block) => isReviewApparatusHeading(block.text));

  // Short headings and labels look like table cells, but a page with a paragraph of body prose
  // is not a table page.
  const hasBodyProse = wordCounts.some((count) => count >= BODY_PROSE_WORDS);
  const unlessProse = (reason: SourceOnlyReason | undefined): PageTriage<B> =>
    reason === 'tabular' && hasBodyProse ? translated() : byReason(reason);

  if (f < minMeanAlphabeticWordsPerBlock || (d >= maxBareCellRatio && !r)) {
    return salvage(() => unlessProse(sourceOnlyReason(n, c, d, b)));
  }
  if (b > 0 && p === 0) return salvage(() => sourceOnly('tabular', blocks));
  if (p === 0 && prose.length > 1 && !r) return salvage(() => byReason(sourceOnlyReason(n, c, d, b)));
  return translated();
}
