// Scores a document's reading against its ground truth: the paragraphs a reader expects from a
// typeset PDF (tools/reading-truth/ writes them beside the PDF) against the paragraphs the program
// made of it, in reading order.
//
// Texts are compared in Unicode compatibility form (NFKC: a ligature "ﬁ" is "fi", a raised "¹" is
// "1", a micro sign is a Greek mu) with white space collapsed. Words, where words are compared, are
// lower case and without the punctuation at their edges (a line-end hyphen stays: "al-"). The
// measures:
//
// - Paragraphs exact: the share of expected paragraphs found verbatim among the output paragraphs.
//   A heading compares without regard to case (small capitals come out in either case, depending
//   on the face); a formula without its white space (the spacing inside it is typographic); a list
//   item with or without its bullet or number. An entry with lines (an author's block, a table, a
//   heading set on two lines) is found as one output paragraph with those lines, as one holding
//   them joined by spaces, or as a run of consecutive output paragraphs, one per line. A listing is
//   found only with its lines kept as lines, in one output paragraph or in paragraphs on
//   consecutive pages (a listing cut at a page break); its indentation and blank lines are not
//   compared. A paragraph longer than a translation unit may hold (`MAX_PARAGRAPH_LENGTH`) is
//   found as a run of consecutive output paragraphs, each but the last ending a sentence: the
//   program cuts such a paragraph where a line ends a sentence, and the pieces read on in order.
// - Dropped lines: an expected line is a window of `lineWords` consecutive words of an expected
//   paragraph (the last window of a paragraph may be shorter). The window is shorter than any
//   typeset line of the set, so a line dropped anywhere, at a page's top included, holds at least
//   one whole window. A word is found when it stands in the output among the same neighbours: one
//   of the entry's word triples that hold it occurs in the output's word stream (an entry of fewer
//   than three words: all of it in a row). A window none of whose words is found is a dropped
//   line. An entry with lines (listing, table, author's block) has its own lines instead, each
//   found when its words occur in a row in the output (a line of three words or more: any of its
//   triples). Formulas are left out: their words depend on how the spacing is read.
// - Order errors: an expected entry found at least fuzzily (half of its words found) starts where
//   most of its triples place it in the output (see `matchEntry`). Body entries (all but notes and
//   floats) form one chain in expected order: each that starts before the found body entry above
//   it is an order error. A note (footnote) may stand anywhere after the text that refers to it:
//   it is an order error only when it starts before the body entry above it in the expected order.
//   Floats (captions, tables) stand wherever a reader's view puts their figure or table: their
//   order is not judged.
// - Broken words: words of the expected text left broken at a line's or a page's end: two output
//   tokens whose join (with the first one's hyphen dropped, or kept) is an expected word while the
//   pair never occurs in the expected text ("al- lowed", "al lowed", "well- known"); one token with
//   a hyphen (or soft hyphen) inside that is no expected word but whose halves joined are one
//   ("al-lowed"); one token that is an expected compound without its hyphen ("researchfocused").
// - Listing lines kept: the share of the expected listings' lines that the output holds as lines
//   (the lines of its paragraphs' texts, split at their line breaks), each output line counted once.
//
// Beside the measures, a score names the output paragraphs that are mostly not expected text
// (running heads, folios, a figure's labels) and those mostly read already before (text shown
// twice), for the one who mends the reading; they are not counted in the measures.

import { MAX_PARAGRAPH_LENGTH } from '../lines/paragraphs';

/** The kinds of expected entries. */
export type ExpectedKind =
  | 'title'
  | 'author'
  | 'date'
  | 'abstract'
  | 'keywords'
  | 'heading'
  | 'paragraph'
  | 'list-item'
  | 'caption'
  | 'footnote'
  | 'listing'
  | 'math'
  | 'table'
  | 'reference';

/** A paragraph a reader expects, in reading order. */
export interface ExpectedParagraph {
  kind: ExpectedKind;
  text: string;
  /** The lines of a listing, a table, an author's block or a heading set on two lines. */
  lines?: readonly string[];
  /** A list item's bullet or number. */
  marker?: string;
}

/** A paragraph of the program's reading, in its reading order. */
export interface OutputParagraph {
  text: string;
  pageIndex: number;
  kind?: string;
}

export interface MissingParagraph<O extends OutputParagraph = OutputParagraph> {
  index: number;
  expected: ExpectedParagraph;
  /** The output paragraph that holds most of its word triples (or its words in a row), if any. */
  nearest?: O;
}

export interface OrderError {
  /** The expected entry that starts too early, and the one it should follow. */
  entry: ExpectedParagraph;
  after: ExpectedParagraph;
}

export interface BrokenWord {
  word: string;
  /** The output text that leaves it broken. */
  found: string;
}

export interface TruthScore<O extends OutputParagraph = OutputParagraph> {
  paragraphs: number;
  exact: number;
  missing: MissingParagraph<O>[];
  droppedLines: string[];
  orderErrors: OrderError[];
  brokenWords: BrokenWord[];
  listingLines: number;
  listingLinesKept: number;
  /** Output paragraphs that are mostly not expected text (running heads, figure labels, folios). */
  unexpected: O[];
  /** Output paragraphs whose text was mostly read before: shown twice. */
  repeated: O[];
}

/** Words in an expected line. */
const lineWords = 4;
/** The share of its words that make an expected paragraph found fuzzily. */
const fuzzyShare = 0.5;
const minBrokenWordLength = 4;

function compatible(text: string): string {
  return text.normalize('NFKC');
}

function collapsed(text: string): string {
  return compatible(text).replace(/\s+/gu, ' ').trim();
}

function textLines(text: string): string[] {
  return text
    .split('\n')
    .map(collapsed)
    .filter((line) => line !== '');
}

const LEADING_PUNCTUATION = /^[^\p{L}\p{N}]+/u;
const TRAILING_PUNCTUATION = /[^\p{L}\p{N}-]+$/u;
const LOOSE_HYPHENS = /(?<![\p{L}\p{N}])-+$/u;
const HYPHENS = /[\u00ad\u2010\u2011]/gu;

/**
 * The comparable words of a text: lower case, without punctuation at their edges, except the
 * hyphen that ends a word broken at a line's end ("al-").
 */
export function wordsOf(text: string): string[] {
  return compatible(text)
    .replace(HYPHENS, '-')
    .toLowerCase()
    .split(/\s+/u)
    .map((word) => word.replace(LEADING_PUNCTUATION, '').replace(TRAILING_PUNCTUATION, '').replace(LOOSE_HYPHENS, ''))
    .filter((word) => word !== '');
}

function expectedLines(entry: ExpectedParagraph): string[] {
  return (entry.lines ?? [entry.text]).map(collapsed).filter((line) => line !== '');
}

/** The texts an output paragraph may read as to match the entry exactly. */
function comparable(entry: ExpectedParagraph): (text: string) => string {
  if (entry.kind === 'heading') return (text) => collapsed(text).toLowerCase();
  if (entry.kind === 'math') return (text) => compatible(text).replace(/\s+/gu, '');
  return collapsed;
}

function isExact(entry: ExpectedParagraph, output: readonly OutputParagraph[], outputLines: readonly string[][]): boolean {
  const compare = comparable(entry);
  const lines = expectedLines(entry);
  const wanted = new Set([compare(entry.lines ? lines.join(' ') : entry.text)]);
  if (entry.marker) wanted.add(compare(`${entry.marker} ${entry.text}`));
  const sameLines = (candidate: readonly string[]) =>
    candidate.length === lines.length && candidate.every((line, i) => compare(line) === compare(lines[i]));
  for (let i = 0; i < output.length; i += 1) {
    if (entry.lines && sameLines(outputLines[i])) return true;
    if (entry.kind === 'listing') {
      // A listing cut at page breaks: its blocks on consecutive pages, one after the other.
      let run = [...outputLines[i]];
      for (let j = i + 1; j < output.length && run.length < lines.length && output[j].pageIndex > output[j - 1].pageIndex; j += 1) {
        run = [...run, ...outputLines[j]];
        if (sameLines(run)) return true;
      }
      continue;
    }
    if (wanted.has(compare(output[i].text))) return true;
    if (!entry.lines && collapsed(entry.text).length > MAX_PARAGRAPH_LENGTH && readsCut(compare(entry.text), output, i, compare)) return true;
    if (entry.lines && lines.length > 1 && i + lines.length <= output.length) {
      if (sameLines(output.slice(i, i + lines.length).map((paragraph) => collapsed(paragraph.text)))) return true;
    }
  }
  return false;
}

const SENTENCE_END = /[.!?][)\]"'”’]*$/u;

/** Whether the output paragraphs from `from` on read as the text cut into pieces at sentence ends. */
function readsCut(wanted: string, output: readonly OutputParagraph[], from: number, compare: (text: string) => string): boolean {
  let joined = compare(output[from].text);
  if (!wanted.startsWith(`${joined} `) || !SENTENCE_END.test(joined)) return false;
  for (let j = from + 1; j < output.length; j += 1) {
    const piece = compare(output[j].text);
    joined = `${joined} ${piece}`;
    if (joined === wanted) return true;
    if (!wanted.startsWith(`${joined} `) || !SENTENCE_END.test(piece)) return false;
  }
  return false;
}

/** The output's words in reading order, each with the output paragraph it belongs to. */
interface WordStream {
  words: string[];
  paragraphOf: number[];
  /** Triple "a b c" → its start positions in the stream. */
  triples: Map<string, number[]>;
  text: string;
}

function wordStream(output: readonly OutputParagraph[]): WordStream {
  const words: string[] = [];
  const paragraphOf: number[] = [];
  output.forEach((paragraph, index) => {
    for (const word of wordsOf(paragraph.text)) {
      words.push(word);
      paragraphOf.push(index);
    }
  });
  const triples = new Map<string, number[]>();
  for (let i = 0; i + 2 < words.length; i += 1) {
    const key = `${words[i]} ${words[i + 1]} ${words[i + 2]}`;
    const at = triples.get(key);
    if (at) at.push(i);
    else triples.set(key, [i]);
  }
  return { words, paragraphOf, triples, text: ` ${words.join(' ')} ` };
}

interface EntryMatch {
  /** Per word of the entry: whether it is found among its neighbours. */
  found: boolean[];
  /** The output paragraph that holds most of the entry's word triples, if any holds one. */
  nearest?: number;
  /** Where the entry starts in the output's word stream, if found at least fuzzily. */
  start?: number;
}

/** The positions in the output's word stream where the words occur in a row. */
function positionsOf(words: readonly string[], stream: WordStream): number[] {
  if (words.length >= 3) return stream.triples.get(words.slice(0, 3).join(' ')) ?? [];
  const key = ` ${words.join(' ')} `;
  const positions: number[] = [];
  for (let at = stream.text.indexOf(key); at >= 0; at = stream.text.indexOf(key, at + 1)) {
    positions.push(stream.text.slice(0, at).split(' ').filter(Boolean).length);
  }
  return positions;
}

/**
 * Finds an entry's words in the output and where it starts: each found triple (or, for an entry
 * under three words, each occurrence of the whole) votes for the start it implies; the start with
 * most votes wins, and between equals the first at or after `from` (the start of the entry above
 * it), else the first. A heading repeated in a running head thus starts where the reading has it.
 */
function matchEntry(words: readonly string[], stream: WordStream, from: number | undefined): EntryMatch {
  const found = words.map(() => false);
  if (words.length === 0) return { found };
  const votes = new Map<number, { count: number; at: number }>();
  const vote = (start: number, at: number) => {
    const entry = votes.get(start);
    if (entry) entry.count += 1;
    else votes.set(start, { count: 1, at });
  };
  if (words.length < 3) {
    for (const at of positionsOf(words, stream)) vote(at, at);
    if (votes.size > 0) found.fill(true);
  } else {
    for (let i = 0; i + 2 < words.length; i += 1) {
      const at = stream.triples.get(`${words[i]} ${words[i + 1]} ${words[i + 2]}`);
      if (!at) continue;
      found[i] = found[i + 1] = found[i + 2] = true;
      for (const position of at) vote(position - i, position);
    }
  }
  if (votes.size === 0) return { found };
  let best: [number, { count: number; at: number }] | undefined;
  const after = (start: number) => from === undefined || start >= from;
  for (const candidate of votes) {
    if (!best || candidate[1].count > best[1].count) {
      best = candidate;
      continue;
    }
    if (candidate[1].count < best[1].count) continue;
    const [start] = candidate;
    if (after(start) ? !after(best[0]) || start < best[0] : !after(best[0]) && start < best[0]) best = candidate;
  }
  const [start, { at }] = best!;
  const nearest = stream.paragraphOf[at];
  if (found.filter(Boolean).length / words.length < fuzzyShare) return { found, nearest };
  return { found, start: Math.max(0, start), nearest };
}

/**
 * The expected lines of an entry and whether each is found: an entry with lines (a listing, a
 * table, an author's block) has its own lines, each found when its words occur in a row in the
 * output (a line of three words or more: any of its triples); any other entry has windows of
 * `lineWords` words, each found when one of its words is.
 */
function entryLines(entry: ExpectedParagraph, match: EntryMatch, stream: WordStream): Array<{ text: string; found: boolean }> {
  if (entry.lines) {
    return expectedLines(entry).flatMap((line) => {
      const words = wordsOf(line);
      if (words.length === 0) return [];
      const found =
        words.length < 3
          ? positionsOf(words, stream).length > 0
          : words.some((_, i) => i + 2 < words.length && stream.triples.has(`${words[i]} ${words[i + 1]} ${words[i + 2]}`));
      return [{ text: line, found }];
    });
  }
  const words = wordsOf(entry.text);
  const windows: Array<{ text: string; found: boolean }> = [];
  for (let from = 0; from < words.length; from += lineWords) {
    const to = Math.min(words.length, from + lineWords);
    windows.push({ text: words.slice(from, to).join(' '), found: match.found.slice(from, to).some(Boolean) });
  }
  return windows;
}

function brokenWords(expected: readonly ExpectedParagraph[], stream: WordStream): BrokenWord[] {
  const expectedWords = new Set<string>();
  const expectedPairs = new Set<string>();
  for (const entry of expected) {
    const words = wordsOf(entry.text);
    words.forEach((word, i) => {
      expectedWords.add(word);
      if (i > 0) expectedPairs.add(`${words[i - 1]} ${word}`);
    });
  }
  // Compounds by their letters alone: "researchfocused" is "research-focused" that lost its hyphen.
  const compounds = new Map<string, string>();
  for (const word of expectedWords) {
    const letters = word.replace(/-/gu, '');
    if (letters !== word && !expectedWords.has(letters)) compounds.set(letters, word);
  }
  const isWord = (word: string) =>
    word.length >= minBrokenWordLength && /^[\p{L}\p{N}][\p{L}\p{N}'’-]*$/u.test(word) && /\p{L}/u.test(word) && expectedWords.has(word);
  const startsWord = (word: string) => /^[\p{L}\p{N}]/u.test(word);
  const broken: BrokenWord[] = [];
  const { words } = stream;
  for (let i = 0; i < words.length; i += 1) {
    const word = words[i];
    if (!expectedWords.has(word)) {
      const compound = compounds.get(word);
      if (compound !== undefined) {
        broken.push({ word: compound, found: word });
        continue;
      }
      const inner = word.indexOf('-');
      const joined = word.slice(0, inner) + word.slice(inner + 1);
      if (inner > 0 && inner < word.length - 1 && isWord(joined)) {
        broken.push({ word: joined, found: word });
        continue;
      }
    }
    const next = words[i + 1];
    if (next === undefined || expectedPairs.has(`${word} ${next}`) || !startsWord(word) || !startsWord(next)) continue;
    const candidates = word.endsWith('-') ? [word.slice(0, -1) + next, word + next] : [word + next];
    const whole = candidates.find(isWord);
    if (whole) {
      broken.push({ word: whole, found: `${word} ${next}` });
      i += 1;
    }
  }
  return broken;
}

function triplesOf(words: readonly string[]): string[] {
  const triples: string[] = [];
  for (let i = 0; i + 2 < words.length; i += 1) triples.push(`${words[i]} ${words[i + 1]} ${words[i + 2]}`);
  return triples;
}

/** Output paragraphs mostly outside the expected text, and those mostly read before. */
function strayParagraphs<O extends OutputParagraph>(expected: readonly ExpectedParagraph[], output: readonly O[]) {
  const expectedWords = expected.map((entry) => wordsOf(entry.text));
  const expectedText = ` ${expectedWords.map((words) => words.join(' ')).join(' ')} `;
  const expectedCounts = new Map<string, number>();
  for (const triple of expectedWords.flatMap(triplesOf)) expectedCounts.set(triple, (expectedCounts.get(triple) ?? 0) + 1);
  const seen = new Map<string, number>();
  const unexpected: O[] = [];
  const repeated: O[] = [];
  for (const paragraph of output) {
    const words = wordsOf(paragraph.text);
    if (words.length === 0) continue;
    const triples = triplesOf(words);
    if (triples.length === 0) {
      if (!expectedText.includes(` ${words.join(' ')} `)) unexpected.push(paragraph);
      continue;
    }
    let known = 0;
    let again = 0;
    for (const triple of triples) {
      const allowed = expectedCounts.get(triple) ?? 0;
      const count = (seen.get(triple) ?? 0) + 1;
      seen.set(triple, count);
      if (allowed > 0) known += 1;
      if (allowed > 0 && count > allowed) again += 1;
    }
    if (known < fuzzyShare * triples.length) unexpected.push(paragraph);
    else if (again >= fuzzyShare * triples.length) repeated.push(paragraph);
  }
  return { unexpected, repeated };
}

/** Whether an entry is a float's (a caption, a table), shown wherever a reader's view puts it. */
function isFloat(entry: ExpectedParagraph): boolean {
  return entry.kind === 'caption' || entry.kind === 'table';
}

/** Scores the output paragraphs of one document against its expected paragraphs. */
export function scoreReading<O extends OutputParagraph>(expected: readonly ExpectedParagraph[], output: readonly O[]): TruthScore<O> {
  const stream = wordStream(output);
  const outputLines = output.map((paragraph) => textLines(paragraph.text));
  const missing: MissingParagraph<O>[] = [];
  const droppedLines: string[] = [];
  const starts: Array<number | undefined> = [];
  let lastStart: number | undefined;
  expected.forEach((entry, index) => {
    const match = matchEntry(wordsOf(entry.text), stream, lastStart);
    if (!isExact(entry, output, outputLines)) {
      missing.push({ index, expected: entry, ...(match.nearest === undefined ? {} : { nearest: output[match.nearest] }) });
    }
    starts.push(match.start);
    if (match.start !== undefined && !isFloat(entry) && entry.kind !== 'footnote') lastStart = match.start;
    if (entry.kind === 'math') return;
    for (const line of entryLines(entry, match, stream)) if (!line.found) droppedLines.push(line.text);
  });

  const orderErrors: OrderError[] = [];
  let lastBody: number | undefined;
  expected.forEach((entry, index) => {
    if (isFloat(entry)) return;
    const start = starts[index];
    if (entry.kind === 'footnote') {
      if (start !== undefined && lastBody !== undefined && start < starts[lastBody]!) {
        orderErrors.push({ entry, after: expected[lastBody] });
      }
      return;
    }
    if (start === undefined) return;
    if (lastBody !== undefined && start < starts[lastBody]!) orderErrors.push({ entry, after: expected[lastBody] });
    lastBody = index;
  });

  const wantedLines = expected.filter((entry) => entry.kind === 'listing').flatMap(expectedLines);
  const available = new Map<string, number>();
  for (const line of outputLines.flat()) available.set(line, (available.get(line) ?? 0) + 1);
  let kept = 0;
  for (const line of wantedLines) {
    const left = available.get(line) ?? 0;
    if (left > 0) {
      kept += 1;
      available.set(line, left - 1);
    }
  }

  return {
    paragraphs: expected.length,
    exact: expected.length - missing.length,
    missing,
    droppedLines,
    orderErrors,
    brokenWords: brokenWords(expected, stream),
    listingLines: wantedLines.length,
    listingLinesKept: kept,
    ...strayParagraphs(expected, output),
  };
}

/** The scores of several documents added up. */
export function totalScore<O extends OutputParagraph>(scores: readonly TruthScore<O>[]): TruthScore<O> {
  return {
    paragraphs: scores.reduce((sum, score) => sum + score.paragraphs, 0),
    exact: scores.reduce((sum, score) => sum + score.exact, 0),
    missing: scores.flatMap((score) => score.missing),
    droppedLines: scores.flatMap((score) => score.droppedLines),
    orderErrors: scores.flatMap((score) => score.orderErrors),
    brokenWords: scores.flatMap((score) => score.brokenWords),
    listingLines: scores.reduce((sum, score) => sum + score.listingLines, 0),
    listingLinesKept: scores.reduce((sum, score) => sum + score.listingLinesKept, 0),
    unexpected: scores.flatMap((score) => score.unexpected),
    repeated: scores.flatMap((score) => score.repeated),
  };
}

function percent(part: number, whole: number): number {
  return whole === 0 ? 100 : (100 * part) / whole;
}

/** The share of expected paragraphs read exactly, in percent. */
export function exactPercent(score: TruthScore): number {
  return percent(score.exact, score.paragraphs);
}

/** The share of listing lines kept, in percent. */
export function listingPercent(score: TruthScore): number {
  return percent(score.listingLinesKept, score.listingLines);
}

/** The score's line: "paragraphs exact 97.5 %, dropped lines 0, order errors 0, broken words 0, listing lines kept 100.0 %". */
export function formatScore(score: TruthScore): string {
  return [
    `paragraphs exact ${exactPercent(score).toFixed(1)} %`,
    `dropped lines ${score.droppedLines.length}`,
    `order errors ${score.orderErrors.length}`,
    `broken words ${score.brokenWords.length}`,
    `listing lines kept ${listingPercent(score).toFixed(1)} %`,
  ].join(', ');
}
