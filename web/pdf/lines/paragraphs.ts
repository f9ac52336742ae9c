import type { ContentBlock } from '../../store';
import { isCitationBlock, isFigureCaptionText, isProseSentence, isTableCaptionText, opensWithAddress } from './blockTests';
import { captionedTables } from './captionedTables';
import { cellGridTables, findCellGrids, isCell } from './cellGrids';
import { centredUnder, isCentredBlock } from './centredLines';
import { PageColumns, type ColumnEdges } from './columnEdges';
import { contentsTables } from './contentsTables';
import { indexTables } from './indexTables';
import { joinDisplayLines, mayEndFormulaRun } from './displayLines';
import { gatherLooseMarks } from './looseMarks';
import { blockWithLazyId, withKind } from './lazyBlockIds';
import { keepsHyphenBesideCapital, keepsLineEndHyphen, TextAtHand } from './lineEndHyphens';
import { itemNameLines } from './listingNames';
import { joinSectionNumbers, releaseBodyCaptions, releaseListItemHeadings } from './lineCorrections';
import { alphabeticWordCount, repeatsOneWord } from './lineKinds';
import { followsEnumerator, isBareBullet, isBareEnumerator, listEnumerator, opensListItem, opensWithBullet, opensWithChineseNumeral } from './listItems';
import { median } from './median';
import { pageFurniture } from './pageFurniture';
import { MIN_RECT_EXTENT } from './rects';
import { sortedBy } from './sortedBy';
import { termLabels } from './termLabels';
import { readTables, tableText, type TableCell, type TableRows } from './tableRows';
import { KEPT_READINGS, RecentlyUsed } from './recentlyUsed';
import { CJK_CHAR } from './scripts';
import { isWhiteSpaceAt } from './whiteSpace';

const DETACHED_TOP = 0.115;
const DETACHED_MAX_LENGTH = 70;
const DETACHED_HEIGHT_FACTOR = 1.05;
const DETACHED_GAP_FACTOR = 1.6;
const DETACHED_MIN_GAP = 0.015;
const SHORT_LINE_MARGIN = 0.12;
const LINE_GAP_FACTOR = 0.7;
const MIN_UPWARD_JUMP = 0.008;
const CAPTION_ALIGNMENT = 0.04;
const INDENT_TOLERANCE = 0.02;
const MIN_BLOCKS_FOR_OWN_EDGE = 4;
/** The most a paragraph holds before it is cut where a line ends a sentence: one translation unit. */
export const MAX_PARAGRAPH_LENGTH = 1400;
/** A paragraph with no sentence end at a line's end for this long is cut all the same. */
const HARD_PARAGRAPH_LENGTH = 2 * MAX_PARAGRAPH_LENGTH;
/** How far right of a listing's line the next column's first line starts. */
const NEXT_COLUMN_SHIFT = 0.25;
/** A line this share of the page's width or more to the right of the line before it on its row stands apart from it. */
const BESIDE_GAP = 0.02;
/** How far right of an item's or example's label, alone on its line, the item's text may start. */
const LABEL_TEXT_GAP = 0.08;
/** The longest text an item's label alone has ("(iii)", "[12]"). */
const MAX_LABEL_LENGTH = 6;

const APPARATUS_KINDS: ReadonlySet<ContentBlock['kind']> = new Set(['heading', 'caption', 'footnote']);
/** A sentence's stop, and a closing quote or the bracket of a sentence set in brackets after it. */
const SENTENCE_END = /[.!?。！？]["'”』」)\]）]?$/u;
const DETACHED_SENTENCE_END = /[.!?。！？]$/u;
/** An ellipsis that ends a line's text (three full stops already end a sentence). */
const TRAILING_ELLIPSIS = /…$/u;
const ET_AL_END = /\bet al\.$/iu;
const BARE_CAPTION_LABEL = /^(?:figure|fig\.|table)\s*\d+(?:\.\d+)*(?:[.:])?$/iu;
/** A hyphen that ends a line: the hyphen-minus, or the Unicode hyphen some faces map theirs to. */
const HYPHENATED_END = /\p{Ll}[-\u2010]$/u;
const NUMBER_HYPHEN_END = /\p{N}[-\u2010]$/u;
/** A hyphen at a line's end after a letter, before a word that opens in a capital or after a capital (TUG-boat, Runge-Kutta). */
const LETTER_HYPHEN_END = /\p{L}[-\u2010]$/u;
const LETTER_START = /^\p{L}/u;
/** The start of a note at a page's foot: its number or sign, raised or not. */
const NOTE_START = /^(?:\d{1,3}(?!\d)|[*∗†‡§¶]|[⁰¹²³⁴⁵⁶⁷⁸⁹]+)/u;
const LOWER_CASE_START = /^\p{Ll}/u;
/** A web address broken after a slash, colon, dot, hyphen or underscore. */
const BROKEN_ADDRESS = /^(?:(?:https?|ftp):(?:\S*[/:.\-_])?|www\.\S*[/:.\-_])$/iu;
const ADDRESS_BREAKS = new Set(['/', ':', '.', '-', '_']);

/** Whether a text ends in a web address broken at its end (its last word alone is looked at). */
function endsInBrokenAddress(text: string): boolean {
  return ADDRESS_BREAKS.has(text[text.length - 1]) && BROKEN_ADDRESS.test(text.slice(text.lastIndexOf(' ') + 1));
}
/** A line that opens with the rest of a web address: a word holding a slash, or a dot, hyphen or underscore within it. */
const ADDRESS_REST_START = /^(?:\/|[^\s/]*(?:\/|[.\-_][\p{L}\p{N}]))/u;
/** An address's last part: a word holding a digit ("4042912.", "US9700811B2"), or one alone on its line ("lineno."). */
const ADDRESS_LAST_PART_WITH_DIGIT = /^[\p{L}\p{N}][^\s]*\p{N}/u;
const ADDRESS_LAST_PART_ALONE = /^[\p{L}\p{N}][\p{L}\p{N}_~#=&%+-]*[.,;]?$/u;

/**
 * Whether a line opens with the rest of the address the text before it ends in, broken there. After
 * a full stop a word without a digit opens a sentence, unless it holds a dot or slash itself.
 */
function continuesAddress(joined: string, text: string): boolean {
  if (!endsInBrokenAddress(joined)) return false;
  if (ADDRESS_REST_START.test(text) || ADDRESS_LAST_PART_WITH_DIGIT.test(text)) return true;
  return !joined.endsWith('.') && ADDRESS_LAST_PART_ALONE.test(text);
}
/** Punctuation, modifier marks and the dots of mathematics, with white space: no word among them. */
const MARKS_ONLY = /^[\s\p{Po}\p{Pc}\p{Sk}\p{Mn}\u22c5\u22ee-\u22f1]+$/u;
const PANEL_LABEL = /^[（(]?[a-z][)）]?(?:[\s,、]+[（(]?[a-z][)）]?)*$/u;
export const REFERENCES_HEADING = /^(?:references?|bibliography|works cited|參考文獻|參考資料|文獻)\s*$/iu;
/** A DOI given in a note; the prefix every DOI opens with is looked for first, far more cheaply than the pattern. */
const DOI_NOTICE = /\bdoi\s*[:：]\s*10\./iu;
const DOI_PREFIX = '10.';
const NOTICE_PATTERNS = [
  /^received\s*[:：]/iu,
  /^accepted\s*[:：]/iu,
  /^corresponding author/iu,
  // A paper's permission and copyright notes.
  /^permission to (?:make digital|copy|reproduce)\b/iu,
  /^(?:copyright\s*)?(?:©|\(c\))\s*(?:19|20)\d{2}\b/iu,
];
/** A name run into an affiliation's number ("Smith,1Jones"), found where a comma stands before a digit. */
const NAME_RUN_INTO_NUMBER = /\p{Lu}\p{Ll}+,\d{1,2}(?=\p{Lu})/u;
const COMMA_BEFORE_DIGIT = /,\d/u;
/** A year as references give it. */
const YEAR = /\b(?:1[6-9]|20)\d{2}\b/u;
/** An initial as an author's name has it ("K. Danziger"). */
const AUTHOR_INITIAL = /\b\p{Lu}\.(?:\s|$)/u;
const ENDORSING_BODY = /\b(?:society|association|college|academy|federation|task force)\b|學會|協會|公會/iu;
const SENTENCE_INSIDE = /[.!?。！？]\s/u;
// CJK characters and the full-width punctuation set between them.
const CJK_TEXT = `(?:${CJK_CHAR.source}|[\u3001-\u303f\uff01-\uff65])`;
const CJK_END = new RegExp(`${CJK_TEXT}$`, 'u');
const CJK_START = new RegExp(`^${CJK_TEXT}`, 'u');

export { isRunningHeadOrFolio } from './pageFurniture';

/** Whether a text is a figure's panel label such as "(a)", "b)" or "a, b". */
export function isPanelLabel(text: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && trimmed.length <= 16 && PANEL_LABEL.test(trimmed);
}

function endsSentence(text: string): boolean {
  return SENTENCE_END.test(text.trim());
}

function rightEdge(block: ContentBlock): number {
  return block.rect.x + block.rect.width;
}

function isApparatus(block: ContentBlock): boolean {
  return APPARATUS_KINDS.has(block.kind);
}

/** A page's measures but its columns' edges. */
interface PageFacts {
  rightEdge: number;
  count: number;
  medianLeft: number;
  medianLineHeight: number;
  /** The gap between two lines that starts a paragraph. */
  paragraphGap: number;
  /** The usual step from one line's foot to the next one's, where the page has one. */
  lineStep: number | undefined;
  /** The lines the page's columns are measured from. */
  columnLines: readonly ContentBlock[];
  /** The top of the page's highest body line and the foot of its lowest (notes, captions and headings aside). */
  textTop: number;
  textFoot: number;
  /** The page's lines. */
  lines: readonly ContentBlock[];
}

interface PageMeasures extends PageFacts {
  /**
   * The edges of the page's columns of body text. Each reading of the page measures them afresh:
   * they are measured as they are asked for, and the first line asked for in a stretch of the
   * page sets that stretch's edges.
   */
  columns: PageColumns;
}

const STEP_ROUNDING = 1000;
const MAX_STEP_FACTOR = 3;
const USUAL_GAP_FACTOR = 1.5;

/**
 * The page's usual line spacing: the most common step from one body line's bottom to the next
 * one's (rounded to a thousandth of the page), or undefined when no step occurs twice.
 */
function usualLineStep(page: readonly ContentBlock[], lineHeight: number): number | undefined {
  const counts = new Map<number, number>();
  for (let i = 1; i < page.length; i += 1) {
    const above = page[i - 1];
    const below = page[i];
    if (isApparatus(above) || isApparatus(below)) continue;
    const step = below.rect.y + below.rect.height - (above.rect.y + above.rect.height);
    if (step <= 0 || step > MAX_STEP_FACTOR * lineHeight) continue;
    const rounded = Math.round(step * STEP_ROUNDING);
    counts.set(rounded, (counts.get(rounded) ?? 0) + 1);
  }
  let best: [number, number] | undefined;
  for (const [step, count] of counts) {
    if (count >= 2 && (!best || count > best[1] || (count === best[1] && step < best[0]))) best = [step, count];
  }
  return best && best[0] / STEP_ROUNDING;
}

/**
 * A gap over 0.7 of the line height starts a paragraph; on a page set with wide spacing (double
 * spacing, for one) the gap must also be well over the page's usual gap between lines.
 */
function paragraphGap(step: number | undefined, lineHeight: number): number {
  const usualGap = step === undefined ? 0 : step - lineHeight;
  return Math.max(LINE_GAP_FACTOR * lineHeight, USUAL_GAP_FACTOR * usualGap);
}

/** The measures of a page of one line or more, but its columns' edges. */
function measurePage(page: readonly ContentBlock[]): PageFacts {
  // One pass gathers what the measures are taken from.
  const heights: number[] = [];
  const lefts: number[] = [];
  const body: ContentBlock[] = [];
  let right = -Infinity;
  let textTop = Infinity;
  let textFoot = -Infinity;
  for (let index = 0; index < page.length; index += 1) {
    const b = page[index];
    if (b.rect.height > 0) heights.push(b.rect.height);
    right = Math.max(right, rightEdge(b));
    if (isApparatus(b)) continue;
    lefts.push(b.rect.x);
    textTop = Math.min(textTop, b.rect.y);
    textFoot = Math.max(textFoot, b.rect.y + b.rect.height);
    if (b.kind !== 'table') body.push(b);
  }
  const medianLineHeight = median(heights);
  const lineStep = usualLineStep(page, medianLineHeight);
  return {
    rightEdge: right,
    count: page.length,
    medianLeft: median(lefts),
    medianLineHeight,
    paragraphGap: paragraphGap(lineStep, medianLineHeight),
    lineStep,
    columnLines: body.length > 0 ? body : page,
    textTop,
    textFoot,
    lines: page,
  };
}

function withColumns(facts: PageFacts): PageMeasures {
  return { ...facts, columns: new PageColumns(facts.columnLines) };
}

function measurePages(blocks: readonly ContentBlock[]): Map<number, PageMeasures> {
  const byPage = new Map<number, ContentBlock[]>();
  for (const block of blocks) {
    const page = byPage.get(block.pageIndex);
    if (page) page.push(block);
    else byPage.set(block.pageIndex, [block]);
  }
  const measures = new Map<number, PageMeasures>();
  for (const [pageIndex, page] of byPage) measures.set(pageIndex, withColumns(measurePage(page)));
  return measures;
}

/** A text that runs on to the next line: it opens in lower case or ends with a comma, a colon or a dash. */
const RUNS_ON_START = /^\p{Ll}/u;
const RUNS_ON_END = /[,;:–—-]$/u;

function dropDetachedTopLines(blocks: ContentBlock[], measures: ReadonlyMap<number, PageFacts>, inSentence: ReadonlySet<string>): ContentBlock[] {
  return blocks.filter((block, index) => {
    const previous = blocks[index - 1];
    if (previous && previous.pageIndex === block.pageIndex) return true;
    const next = blocks[index + 1];
    const page = measures.get(block.pageIndex)!;
    const m = page.medianLineHeight;
    const text = block.text.trim();
    const isDetached =
      block.kind !== 'heading' &&
      block.kind !== 'caption' &&
      block.rect.y < DETACHED_TOP &&
      text.length <= DETACHED_MAX_LENGTH &&
      (m <= 0 || block.rect.height <= DETACHED_HEIGHT_FACTOR * m) &&
      rightEdge(block) <= page.rightEdge - SHORT_LINE_MARGIN &&
      next !== undefined &&
      next.pageIndex === block.pageIndex &&
      next.rect.y - (block.rect.y + block.rect.height) > Math.max(DETACHED_GAP_FACTOR * m, DETACHED_MIN_GAP) &&
      (!DETACHED_SENTENCE_END.test(text) || ET_AL_END.test(text)) &&
      // Body text carried over from the page before is never a detached line, nor is the
      // opening of a sentence that runs on through the display set under it.
      !RUNS_ON_START.test(text) &&
      !RUNS_ON_END.test(text) &&
      !holds(inSentence, next);
    return !isDetached;
  });
}

/**
 * Whether the line dropped at the page's top as a stray running head is set in the text's own type.
 * A page read with its neighbours has had its running heads told by them (see `pageFurniture`): a
 * line in the text's type that none of them took for one is the page's text (a title, a heading,
 * a listing's line, the first word of a title set apart), where a head set smaller than the text
 * stays a head. Set apart from the text under it, it is read alone, first of the page's own.
 */
function dropsTextTypeLine(rest: PreparedRest): boolean {
  if (rest.kept.length === rest.ordered.length) return false;
  return DETACHED_HEIGHT_FACTOR * rest.ordered[0].rect.height >= rest.facts.medianLineHeight;
}

/** The most lines a note under a page's text, found by its place and type alone, holds. */
const MAX_FOOT_NOTE_LINES = 3;
/**
 * A note's type is smaller than this share of the body line's above it, and smaller than the
 * page's usual line; that body line is one row of text, no taller than this many usual lines (a
 * display over two rows is no line of the body's type).
 */
const FOOT_NOTE_HEIGHT_FACTOR = 0.9;
const MAX_BODY_LINE_FACTOR = 1.3;
/** A note stands further under the text than half a line's height and twice the gap between the text's lines. */
const NOTE_APART_SHARE = 0.5;
const NOTE_APART_GAPS = 2;

/** Whether a line stands as far under the body line above it as a note stands under the text. */
function standsApartAsNote(body: ContentBlock, line: ContentBlock, page: PageFacts): boolean {
  const gap = line.rect.y - (body.rect.y + body.rect.height);
  if (page.lineStep === undefined) return gap > page.paragraphGap;
  return gap > Math.max(NOTE_APART_SHARE * page.medianLineHeight, NOTE_APART_GAPS * (page.lineStep - page.medianLineHeight));
}

/**
 * The lines set smaller than the text at a page's foot, apart from the body line above them, under
 * which the text runs on to the next page: a note with no number or sign of its own ("Accepted for
 * publication at…", a paper's first page), which the paragraph runs on past to the next page as it
 * does past the notes found by their numbers. They are read as notes.
 */
function markNotesOverPageBreaks(blocks: ContentBlock[], measures: ReadonlyMap<number, PageFacts>): ContentBlock[] {
  const notes = new Set<number>();
  for (let index = 1; index < blocks.length; index += 1) {
    const next = blocks[index];
    const pageIndex = blocks[index - 1].pageIndex;
    if (next.pageIndex === pageIndex || next.kind !== 'paragraph') continue;
    const page = measures.get(pageIndex)!;
    // The note's lines, walked up from the page's last: the body line above them is the first set larger.
    let tallest = 0;
    for (let first = index - 1; first > 0 && index - first <= MAX_FOOT_NOTE_LINES; first -= 1) {
      const line = blocks[first];
      if (line.pageIndex !== pageIndex || (line.kind !== 'paragraph' && line.kind !== 'footnote')) break;
      tallest = Math.max(tallest, line.rect.height);
      const body = blocks[first - 1];
      if (
        body.pageIndex !== pageIndex ||
        body.kind !== 'paragraph' ||
        tallest >= FOOT_NOTE_HEIGHT_FACTOR * body.rect.height ||
        tallest >= page.medianLineHeight ||
        body.rect.height > MAX_BODY_LINE_FACTOR * page.medianLineHeight
      ) {
        continue;
      }
      const bodyText = body.text.trim();
      if (!standsApartAsNote(body, line, page)) continue;
      if (HYPHENATED_END.test(bodyText) || !endsSentence(bodyText)) {
        for (let at = first; at < index; at += 1) if (blocks[at].kind === 'paragraph') notes.add(at);
      }
      break;
    }
  }
  return notes.size === 0 ? blocks : blocks.map((block, index) => (notes.has(index) ? withKind(block, 'footnote') : block));
}

function releaseRunOnHeadings(blocks: ContentBlock[], measures: ReadonlyMap<number, PageFacts>): ContentBlock[] {
  return blocks.map((block, index) => {
    const next = blocks[index + 1];
    const pageEdge = measures.get(block.pageIndex)!.rightEdge;
    const runsOn =
      block.kind === 'heading' &&
      next !== undefined &&
      next.kind === 'paragraph' &&
      LOWER_CASE_START.test(next.text.trim()) &&
      pageEdge > 0 &&
      rightEdge(block) >= pageEdge - SHORT_LINE_MARGIN;
    return runsOn ? withKind(block, 'paragraph') : block;
  });
}

/** Groups a paragraph may be looked for behind: the floats and notes that interrupt it. */
const MAX_INTERRUPTING_GROUPS = 6;

/** A figure's labels set as headings that a paragraph running on in lower case may be looked for behind, besides. */
const MAX_HEADING_LABELS = 4;

/** Whether a group interrupts the text without ending its paragraph: a float's caption or listing, or notes. */
function interruptsText(group: readonly ContentBlock[]): boolean {
  const kind = group[0].kind;
  return kind === 'caption' || kind === 'table' || kind === 'footnote';
}

/** A table's note: a note mark or a lone letter before its first word ("∗ Serbian option…", "a The z parameter…"). */
const TABLE_NOTE_START = /^(?:[*∗†‡§¶]|[a-h]\s+\p{Lu})/u;
/** How far under its table's last row, in line heights, a table's note stands at most. */
const TABLE_NOTE_GAP = 2;

/**
 * Whether B opens a note set under the table whose rows end the group, or under the notes
 * before it: B opens with a note's mark, close under the group's last line and within its width. A note is part of the float, which the
 * text reads on past; it never carries on the paragraph the float interrupts.
 */
function opensTableNote(block: ContentBlock, group: ContentBlock[], tableNotes: ReadonlySet<ContentBlock[]>, page: PageMeasures): boolean {
  const last = group[group.length - 1];
  if (!(group[0].kind === 'table' || tableNotes.has(group)) || block.kind !== 'paragraph' || block.pageIndex !== last.pageIndex) return false;
  if (!TABLE_NOTE_START.test(block.text.trim())) return false;
  const gap = block.rect.y - (last.rect.y + last.rect.height);
  // A raised or lowered mark (a fraction) makes a line taller than its row: the next may start inside it.
  if (gap < -page.medianLineHeight / 2 || gap > TABLE_NOTE_GAP * page.medianLineHeight) return false;
  let left = Infinity;
  let right = -Infinity;
  for (const row of group) {
    left = Math.min(left, row.rect.x);
    right = Math.max(right, rightEdge(row));
  }
  return block.rect.x >= left - INDENT_TOLERANCE && block.rect.x < right;
}

/**
 * The lines grouped into paragraphs, in the order the groups were made. Groups of pages after
 * `lastPage` are not needed: grouping stops at the first group a body line opens after it, since
 * no group made before that one can take another line (a line joins the group last made, or the
 * body paragraph that a float, its labels or the notes interrupt, which was made before them).
 */
function groupLines(
  blocks: ContentBlock[],
  measures: Map<number, PageMeasures>,
  lastPage: number,
  { cells, inSentence, looseMarks, itemNames }: Pick<GroupingContext, 'cells' | 'inSentence' | 'looseMarks' | 'itemNames'>,
): ContentBlock[][] {
  const documentRightEdge = blocks.length > 0 ? Math.max(...blocks.map(rightEdge)) : 0;
  const referenceEdge = (pageIndex: number) => {
    const page = measures.get(pageIndex)!;
    return page.count >= MIN_BLOCKS_FOR_OWN_EDGE ? page.rightEdge : documentRightEdge;
  };
  const secondLines = new Map<ContentBlock, ContentBlock>();
  for (let index = 1; index < blocks.length; index += 1) {
    const first = blocks[index - 1];
    if (blocks[index].pageIndex === first.pageIndex && (index === 1 || blocks[index - 2].pageIndex !== first.pageIndex)) secondLines.set(first, blocks[index]);
  }
  const context: GroupingContext = { measures, referenceEdge, cells, inSentence, looseMarks, itemNames, secondLines, labelled: itemLabels(blocks) };
  const groups: ContentBlock[][] = [];
  const lengths: number[] = [];
  // The group that takes the next line: the last one made, except that a paragraph that a
  // float or the page's notes interrupt continues past them.
  let current = -1;
  // The notes set under tables, which interrupt the text as their tables do.
  const tableNotes = new Set<ContentBlock[]>();
  const interrupts = (lines: ContentBlock[]) => interruptsText(lines) || tableNotes.has(lines);
  const open = (lines: ContentBlock[]) => {
    groups.push(lines);
    lengths.push(lines.reduce((sum, line) => sum + line.text.length, 0));
    current = groups.length - 1;
  };
  for (const block of blocks) {
    const group = groups[current];
    let target = group && joinsGroup(block, group, context) ? current : -1;
    if (target < 0 && group && opensTableNote(block, group, tableNotes, measures.get(block.pageIndex)!)) {
      open([block]);
      tableNotes.add(groups[current]);
      continue;
    }
    if (target < 0 && group && interrupts(group) && block.kind === 'paragraph') {
      const body = interruptedGroup(groups, current, block, interrupts);
      const afterListing = groups
        .slice(body + 1, current + 1)
        .some((between) => between[0].kind === 'table' && !holds(context.looseMarks, between[0]));
      if (body >= 0 && resumesAfterInterruption(block, groups[body], afterListing, context)) target = body;
    }
    // A listing runs on past the notes too, into the next column as into the next page.
    if (target < 0 && group && group[0].kind === 'footnote' && block.kind === 'table') {
      const listing = lastGroupBeforeNotes(groups, current);
      if (listing >= 0 && joinsGroup(block, groups[listing], context)) target = listing;
    }
    // And past a figure or table set at the top of the next page or column.
    if (target < 0 && group && group[0].kind === 'caption' && block.kind === 'table') {
      const listing = listingBeforeFloat(groups, current);
      const last = listing >= 0 ? groups[listing].at(-1)! : undefined;
      const broken = last !== undefined && (last.pageIndex < block.pageIndex || block.rect.x >= last.rect.x + NEXT_COLUMN_SHIFT);
      if (broken && joinsGroup(block, groups[listing], context)) target = listing;
    }
    if (target < 0) {
      open([block]);
      if (block.pageIndex > lastPage && !interruptsText([block]) && !isFigureLabel([block]) && !isLabelSetAsHeading([block])) break;
      continue;
    }
    const members = groups[target];
    if (members[0].kind !== 'table' && lengths[target] + block.text.length > MAX_PARAGRAPH_LENGTH) {
      // Too long to translate at once: the paragraph is cut where a line ends a sentence (a
      // listing stays whole, however long).
      const cut = lastSentenceEnd(members);
      if (cut < 0 && lengths[target] + block.text.length <= HARD_PARAGRAPH_LENGTH) {
        members.push(block);
        lengths[target] += block.text.length;
        current = target;
        continue;
      }
      const rest = cut < 0 ? [] : members.splice(cut + 1);
      lengths[target] -= rest.reduce((sum, line) => sum + line.text.length, 0);
      open([...rest, block]);
      continue;
    }
    members.push(block);
    lengths[target] += block.text.length;
    current = target;
  }
  return groups;
}

/** The index of the last member that ends a sentence, before the group's last line too; -1 when none does. */
function lastSentenceEnd(group: readonly ContentBlock[]): number {
  for (let index = group.length - 1; index >= 0; index -= 1) if (endsSentence(group[index].text)) return index;
  return -1;
}

/** The last group before `from`, on the same page, that is not a block of notes. */
function lastGroupBeforeNotes(groups: readonly ContentBlock[][], from: number): number {
  const pageIndex = groups[from].at(-1)!.pageIndex;
  for (let index = from; index >= Math.max(0, from - MAX_INTERRUPTING_GROUPS); index -= 1) {
    const group = groups[index];
    if (group.at(-1)!.pageIndex !== pageIndex) return -1;
    if (group[0].kind !== 'footnote') return index;
  }
  return -1;
}

/**
 * The listing before the float whose caption ends at `from`, past the notes under the listing,
 * or -1. A float's labels, read before its caption where the figure is not known as such, are
 * part of it; a listing's own caption ("Listing 2.") heads a listing of its own.
 */
function listingBeforeFloat(groups: readonly ContentBlock[][], from: number): number {
  let caption = false;
  for (let index = from; index >= Math.max(0, from - MAX_INTERRUPTING_GROUPS); index -= 1) {
    const group = groups[index];
    const kind = group[0].kind;
    if (kind === 'caption' && (isFigureCaptionText(group[0].text) || isTableCaptionText(group[0].text))) caption = true;
    else if (kind !== 'footnote' && !(caption && isFigureLabel(group))) return kind === 'table' && caption ? index : -1;
  }
  return -1;
}

/** The most words a line of a figure's label holds. */
const MAX_LABEL_WORDS = 4;

/** Whether a group is a label of a drawing: a line or two of a few words, no sentence. */
function isFigureLabel(group: readonly ContentBlock[]): boolean {
  return (
    group.length <= 2 &&
    group.every((line) => line.kind === 'paragraph' && !endsSentence(line.text) && alphabeticWordCount(line.text) <= MAX_LABEL_WORDS)
  );
}

/** A section's number or letter opening a heading: "2", "1.3", "IV.", "A.". */
const SECTION_NUMBER = /^(?:\d|[IVXLC]+\.|[A-Z]\.\s)/u;

/**
 * Whether a group is a drawing's label that its large or bold type made a heading ("Hole
 * (Clockwise)"): a line or two of a few words, no sentence, and no section number.
 */
function isLabelSetAsHeading(group: readonly ContentBlock[]): boolean {
  return (
    group.length <= 2 &&
    group.every(
      (line) =>
        line.kind === 'heading' &&
        !endsSentence(line.text) &&
        !SECTION_NUMBER.test(line.text.trim()) &&
        alphabeticWordCount(line.text) <= MAX_LABEL_WORDS,
    )
  );
}

/**
 * The body paragraph behind the floats and notes that end at `from`, or -1. A figure's labels,
 * read before its caption where the figure is not known as such, are part of the float; so are
 * a few labels its type made headings, where B runs on in lower case.
 */
function interruptedGroup(
  groups: ContentBlock[][],
  from: number,
  block: ContentBlock,
  interrupts: (group: ContentBlock[]) => boolean,
): number {
  const runsOn = LOWER_CASE_START.test(block.text.trim());
  let captionAfter = false;
  let headingLabels = 0;
  for (let index = from, seen = 0; index >= 0 && seen <= MAX_INTERRUPTING_GROUPS; index -= 1) {
    const group = groups[index];
    if (interrupts(group)) {
      captionAfter ||= group[0].kind === 'caption';
      seen += 1;
      continue;
    }
    if (captionAfter && isFigureLabel(group)) {
      seen += 1;
      continue;
    }
    if (captionAfter && runsOn && headingLabels < MAX_HEADING_LABELS && isLabelSetAsHeading(group)) {
      headingLabels += 1;
      continue;
    }
    return group[0].kind === 'paragraph' ? index : -1;
  }
  return -1;
}

interface GroupingContext {
  measures: Map<number, PageMeasures>;
  referenceEdge: (pageIndex: number) => number;
  /** The cells of the page's tables: a table's cells make one block, and only they. */
  cells: ReadonlyMap<ContentBlock, TableCell>;
  /** Ids of the display lines a sentence runs through: lines of the paragraph around them. */
  inSentence: ReadonlySet<string>;
  /** Ids of the blocks of a page's loose marks: a block of its own, which the text reads on past. */
  looseMarks: ReadonlySet<string>;
  /** Ids of the names documented code sets in the margin over an item's code: each opens a listing. */
  itemNames: ReadonlySet<string>;
  /** The lines an item's or example's label alone opens, by the label: see `itemLabels`. */
  labelled: ReadonlyMap<ContentBlock, ContentBlock>;
  /** The second line of each page, by the page's first line. */
  secondLines: ReadonlyMap<ContentBlock, ContentBlock>;
}

/** Whether the block's id is among `ids`; an empty set asks for no id (a line's is hashed when first read). */
function holds(ids: ReadonlySet<string>, block: ContentBlock): boolean {
  return ids.size > 0 && ids.has(block.blockId);
}

/** Whether B starts a new column to the right of P: it jumps up and stands beside P. */
function startsColumnBeside(previous: ContentBlock, block: ContentBlock, m: number): boolean {
  return (
    block.rect.y < previous.rect.y - Math.max(LINE_GAP_FACTOR * m, MIN_UPWARD_JUMP) &&
    block.rect.x >= previous.rect.x + previous.rect.width / 2
  );
}

/** A mark that starts text of its own: an upper-case letter, a digit, an opening quote or bracket. */
const FRESH_START = /^(?:\p{Lu}|\p{N}|["'“‘])/u;
/** A command's name, as documented code sets an item's names in the margin before its description. */
const CODE_NAME_START = /^\\\p{L}/u;
const MIN_INDENT = 0.008;
/** How much wider than the usual step between lines, in line heights, a step parts two items. */
const WIDE_STEP_SHARE = 0.3;
const SAME_SIZE_RATIO = 1.3;
const MAX_INDENT = 0.08;
/** How much room a word must have beyond its estimated width to be sure it would have fitted. */
const FIT_FACTOR = 1.1;
const FIT_SLACK = 0.004;

/** Whether a line opens with names set in the margin, left of its column's left edge. */
function opensWithMarginNames(line: ContentBlock, columnLeft: number): boolean {
  return CODE_NAME_START.test(line.text.trim()) && line.rect.x < columnLeft - MIN_INDENT;
}

/**
 * Whether B's first word would have fitted at the end of P, the line above it in its column: a
 * line that stops short of the room it had ends its paragraph (or its heading, or list item).
 */
function firstWordWouldFit(previous: ContentBlock, block: ContentBlock, columnRight: number): boolean {
  const text = block.text.trim();
  const word = /^\S+/u.exec(text)?.[0];
  if (!word || text.length === 0) return false;
  const characterWidth = block.rect.width / text.length;
  const room = columnRight - rightEdge(previous);
  return room > FIT_FACTOR * (word.length + 1) * characterWidth + FIT_SLACK;
}

/** How many of its characters' widths short of its column's edge a line of a note stopped early. */
const NOTE_SHORT_CHARACTERS = 8;

/**
 * Whether P stopped short of its room, B on the next line: B's first word would have fitted, or P
 * ends further short of the column's edge than a justified or ragged line of its size does.
 */
function stopsShort(previous: ContentBlock, block: ContentBlock, columnRight: number): boolean {
  const characterWidth = previous.rect.width / Math.max(1, previous.text.trim().length);
  return columnRight - rightEdge(previous) > NOTE_SHORT_CHARACTERS * characterWidth || firstWordWouldFit(previous, block, columnRight);
}

/** A word of prose, long enough that a formula's operators and variables are not. */
const PROSE_WORD = /\p{L}{4,}/gu;
/** A relation of mathematics, as a display formula has: not an item's text. */
const MATH_RELATION = /[=<>≤≥≈≠≡∈∉⊂⊆→↦]/u;
/**
 * How far in an entry's other lines may hang when the entries are set apart by a little space: a
 * description list's, whose term runs into the first line and sets the others in by its width.
 */
const MAX_SPACED_HANG = 0.16;

/**
 * Whether B opens the next entry of a list set with hanging indents (references by author and
 * year, a glossary, a description list): P, a line set in under its entry's first line, is
 * followed by B standing out again by about that indent, at the margin where the entry began or
 * beside the entry's other set-in lines. Such an entry may open with a dash for a repeated author
 * ("—— (1997)") or a lower-case name ("van der Pol", a package's "hyperref"); before a lower-case
 * start, the set-in lines must be prose, so that text running on at the margin below a display
 * formula set in by a little stays in its paragraph. Entries set apart by a step wider than the
 * usual one may hang in further, as far as a long term's width.
 */
function returnsFromHangingIndent(previous: ContentBlock, block: ContentBlock, group: readonly ContentBlock[], spaced: boolean): boolean {
  if (group.length < 2 || previous !== group[group.length - 1]) return false;
  const outdent = previous.rect.x - block.rect.x;
  if (outdent < MIN_INDENT || outdent > (spaced ? MAX_SPACED_HANG : MAX_INDENT)) return false;
  const before = group[group.length - 2];
  const standsAt = (line: ContentBlock, x: number) => line.pageIndex === block.pageIndex && Math.abs(line.rect.x - x) <= MIN_INDENT / 2;
  // Before P stands another set-in line, or the entry's first line, which runs on into P; a
  // line that ends its sentence over an indented line is a paragraph's end over the next one's start.
  const entryOpens = before === group[0] && standsAt(before, block.rect.x) && !endsSentence(before.text.trim());
  if (!standsAt(before, previous.rect.x) && !entryOpens) return false;
  if (!LOWER_CASE_START.test(block.text.trim()) && outdent <= MAX_INDENT) return true;
  const proseWords = (line: ContentBlock) => line.text.match(PROSE_WORD)?.length ?? 0;
  const setIn = group.filter((line) => standsAt(line, previous.rect.x));
  // A formula's row holds a relation among few words ("pdfborder={0 0 0}" among option names is no formula).
  if (setIn.some((line) => MATH_RELATION.test(line.text) && proseWords(line) < 2)) return false;
  return setIn.reduce((sum, line) => sum + proseWords(line), 0) >= (spaced ? 1 : 2);
}

/** Whether B starts a new paragraph below P in the same column, though no gap parts them. */
function startsParagraphBelow(previous: ContentBlock, block: ContentBlock, group: readonly ContentBlock[], page: PageMeasures): boolean {
  const previousText = previous.text.trim();
  const text = block.text.trim();
  if (HYPHENATED_END.test(previousText)) return false;
  if (isBareBullet(previousText)) return false;
  // After a sentence's end, or a text left trailing off ("a schematic view of…"), a step down
  // wider than the page's usual one parts two items of a list (or two paragraphs, or two
  // examples set off as displays) set with a little space between them.
  const step = block.rect.y + block.rect.height - (previous.rect.y + previous.rect.height);
  const textEnds = endsSentence(previousText) || TRAILING_ELLIPSIS.test(previousText);
  const spaced = page.lineStep !== undefined && step > page.lineStep + WIDE_STEP_SHARE * page.medianLineHeight;
  if (textEnds && spaced) return true;
  // A list item opens with its mark; its wrapped lines do not.
  if (opensWithBullet(text)) return true;
  // The next entry of a list set with hanging indents, whatever centre its lines happen to share.
  if (returnsFromHangingIndent(previous, block, group, spaced)) return true;
  // A centred block (authors, their affiliations) runs on from line to line, short as each is.
  if (!endsSentence(previousText) && centredUnder(previous, block)) return false;
  const column = page.columns.edgesAt(previous.rect.x);
  // After a sentence's end, a line opened by the names of the item it describes, set in the
  // margin left of the column, is the item's first line.
  if (endsSentence(previousText) && opensWithMarginNames(block, column.left)) return true;
  const shortOfRoom = firstWordWouldFit(previous, block, column.right);
  const enumerator = listEnumerator(text);
  if (enumerator !== undefined) {
    const itemBefore = opensListItem(group[0].text);
    if (itemBefore || shortOfRoom || endsSentence(previousText) || /[:;]$/u.test(previousText)) return true;
  }
  if (standsAsTitleOver(previous, block, group, column)) return true;
  if (!FRESH_START.test(text) || /,$/u.test(previousText)) return false;
  if (shortOfRoom) return true;
  // A list item's second line, set in from the item's mark, hangs under it.
  if (previous === group[0] && opensListItem(previousText)) return false;
  // The indented first line of a paragraph, under a line at the column's margin that ends a sentence.
  const indent = block.rect.x - previous.rect.x;
  if (!endsSentence(previousText) || indent < MIN_INDENT || indent > MAX_INDENT) return false;
  // The paragraph's margin is taken from its first lines in P's column: a paragraph run on from
  // the column or page before has its margin there.
  const lines = linesInColumnOf(group, column);
  // A first line opened by names set in the margin stands left of the paragraph's margin.
  const opensWithNames = lines === group && group.length > 1 && opensWithMarginNames(group[0], column.left);
  const first = opensWithNames ? lines[1] : lines[0];
  const groupLeft = Math.min(first.rect.x, (lines[opensWithNames ? 2 : 1] ?? first).rect.x, previous.rect.x);
  return previous.rect.x <= groupLeft + MIN_INDENT / 2;
}

/**
 * The group's last lines that stand in the column of its last line, on its page: the whole group
 * when it began there.
 */
function linesInColumnOf(group: readonly ContentBlock[], column: ColumnEdges): readonly ContentBlock[] {
  const previous = group[group.length - 1];
  const inColumn = (line: ContentBlock) =>
    line.pageIndex === previous.pageIndex && line.rect.x >= column.left - MAX_INDENT && line.rect.x < column.right;
  let start = group.length - 1;
  while (start > 0 && inColumn(group[start - 1])) start -= 1;
  return start === 0 ? group : group.slice(start);
}

/** A letter of a script without capitals (Chinese, Japanese, Devanagari, Bengali…). */
const CASELESS_LETTER_START = /^\p{Lo}/u;

/**
 * Whether P, alone in its group, is a title set on a line of its own over the paragraph that B
 * opens ("摘要", "सारांश" over an abstract): P stands at the column's margin, short and ending in
 * a letter or digit, and B, its first line set in by a paragraph's indent, fills the column. The
 * title's script may have no capitals to tell that B starts afresh.
 */
function standsAsTitleOver(previous: ContentBlock, block: ContentBlock, group: readonly ContentBlock[], column: ColumnEdges): boolean {
  if (group.length !== 1 || !/[\p{L}\p{N}]$/u.test(previous.text.trim())) return false;
  const text = block.text.trim();
  if (!FRESH_START.test(text) && !CASELESS_LETTER_START.test(text)) return false;
  const indent = block.rect.x - previous.rect.x;
  return (
    indent >= MIN_INDENT &&
    indent <= MAX_INDENT &&
    previous.rect.x <= column.left + MIN_INDENT / 2 &&
    rightEdge(previous) - column.left < (column.right - column.left) / 2 &&
    rightEdge(block) >= column.right - MIN_INDENT
  );
}

/**
 * The labels of items and numbered examples set apart from their text ("(1)", then the example on
 * its row a little to the right), and the terms of description lists, with the line each opens:
 * the line read next, on the label's row, a little to its right.
 */
function itemLabels(blocks: readonly ContentBlock[]): Map<ContentBlock, ContentBlock> {
  const labels = termLabels(blocks);
  for (let index = 0; index + 1 < blocks.length; index += 1) {
    const label = blocks[index];
    if (label.kind !== 'paragraph' || label.text.trim().length > MAX_LABEL_LENGTH || !isBareEnumerator(label.text)) continue;
    const text = blocks[index + 1];
    const gap = text.rect.x - rightEdge(label);
    const sameRow = text.pageIndex === label.pageIndex && Math.abs(text.rect.y + text.rect.height - (label.rect.y + label.rect.height)) <= label.rect.height / 2;
    if (text.kind === 'paragraph' && sameRow && gap > 0 && gap <= LABEL_TEXT_GAP && !isBareEnumerator(text.text)) labels.set(label, text);
  }
  return labels;
}

/** Whether B, under an item opened by its label set apart, stands back at the label's left edge. */
function returnsToLabel(label: ContentBlock, block: ContentBlock): boolean {
  return block.pageIndex === label.pageIndex && block.rect.y > label.rect.y && Math.abs(block.rect.x - label.rect.x) <= MIN_INDENT / 2;
}

/** A group's lines with an item's label left out. */
function withoutLabel(group: ContentBlock[], context: GroupingContext): ContentBlock[] {
  return group.length > 1 && context.labelled.get(group[0]) === group[1] ? group.slice(1) : group;
}

function joinsGroup(block: ContentBlock, group: ContentBlock[], context: GroupingContext): boolean {
  const { measures, referenceEdge } = context;
  // An item's label and the text beside it make the item's first line: the text stands for both.
  const lines = withoutLabel(group, context);
  const first = lines[0];
  const previous = group[group.length - 1];
  const page = measures.get(block.pageIndex)!;
  const { medianLineHeight: m, paragraphGap: breakingGap } = page;
  const table = context.cells.get(block)?.table;
  const firstTable = context.cells.get(first)?.table;
  if (table !== undefined || firstTable !== undefined) return table === firstTable;
  if (holds(context.looseMarks, block) || holds(context.looseMarks, first)) return false;
  if ((block.kind === 'table') !== (first.kind === 'table')) return false;
  // A display that a sentence runs through is a line of its paragraph, as is the text after it
  // (at the next page's top too), whatever the space set around the display.
  if (holds(context.inSentence, block)) return previous.pageIndex === block.pageIndex && !isApparatus(first);
  if (holds(context.inSentence, previous)) {
    return block.pageIndex - previous.pageIndex <= 1 && !isApparatus(first) && !isApparatus(block);
  }
  if (block.kind === 'table') {
    if (holds(context.itemNames, block)) return false;
    // A listing's lines stay together, whatever their sentences and however long the listing:
    // down its column, and on at the top of the next column or page.
    if (previous.pageIndex !== block.pageIndex) return block.pageIndex === previous.pageIndex + 1;
    return block.rect.y >= previous.rect.y || block.rect.x >= previous.rect.x + NEXT_COLUMN_SHIFT;
  }
  // An item's label opens the item, and takes in the text beside it.
  if (context.labelled.has(block)) return false;
  if (group.length === 1 && context.labelled.get(group[0]) === block) return true;
  // The item's text stands right of its label, however far; a line back at the label's edge opens the next item.
  if (lines !== group && returnsToLabel(group[0], block)) return false;
  if (isPanelLabel(block.text) || isPanelLabel(first.text)) return false;
  // A bullet opens a list item of its own.
  if (opensWithBullet(block.text)) return false;
  // The item numbered next after the group's own ("[4]" after "[3]") is an item of its own, at
  // the top of the next column or page as well.
  if (opensNextItem(first, block)) return false;
  if (previous.pageIndex < block.pageIndex) {
    // A caption, heading or note ends with its page, whatever lines it took in.
    return !isApparatus(first) && !endsBeforeBreak(previous, block, context) && crossesPage(lines, block, context);
  }
  if (!isApparatus(block) && !isApparatus(first) && startsColumnBeside(previous, block, m)) {
    // A centred block ends with its column: the block beside it is another author's.
    return !isCentredBlock(group) && continuesInNextColumn(previous, block, context);
  }
  const gap = block.rect.y - (previous.rect.y + previous.rect.height);
  const previousText = previous.text.trim();
  // A page of a few lines has too few to measure its columns by: its lines reach the document's edge.
  const fullEdge = page.count >= MIN_BLOCKS_FOR_OWN_EDGE ? fullLineEdge(previous, context) : referenceEdge(block.pageIndex);
  // A line standing beside the one before it on its row, well apart from it, is a label or a
  // cell of its own, not the paragraph's next line.
  const besideAndApart =
    block.rect.y + block.rect.height / 2 < previous.rect.y + previous.rect.height &&
    block.rect.x > previous.rect.x + previous.rect.width + BESIDE_GAP;
  const isBreak =
    besideAndApart ||
    block.rect.y < previous.rect.y - Math.max(LINE_GAP_FACTOR * m, MIN_UPWARD_JUMP) ||
    gap > breakingGap ||
    (endsSentence(previousText) && rightEdge(previous) < fullEdge - SHORT_LINE_MARGIN);
  if (isBreak) return false;
  if (!isApparatus(block) && !isApparatus(first)) return !startsParagraphBelow(previous, block, lines, page);
  if (first.kind === 'footnote' && block.kind === 'footnote') {
    // A note opens at its mark; one set without a mark, a sentence of its own, where the note
    // above stopped short of its room (an address's short lines run on in their note).
    const text = block.text.trim();
    const opensUnmarked = FRESH_START.test(text) && endsSentence(text) && stopsShort(previous, block, page.columns.edgesAt(previous.rect.x).right);
    return !NOTE_START.test(text) && !opensUnmarked;
  }
  return (
    first.kind === 'caption' &&
    block.kind === 'paragraph' &&
    block.pageIndex === first.pageIndex &&
    gap <= breakingGap &&
    Math.abs(block.rect.x - first.rect.x) <= CAPTION_ALIGNMENT &&
    (!endsSentence(previousText) || BARE_CAPTION_LABEL.test(previousText) || fillsCaptionLine(first, previous, block))
  );
}

/** How much two lines of one caption may differ in height, as a share of the taller. */
const CAPTION_TYPE_TOLERANCE = 0.1;

/**
 * Whether a caption runs on past a sentence that ends its line: the line reaches as far right as
 * the caption's first line, and B is set in the caption's type (a caption set smaller than the
 * text, as journals set theirs, says more on the next line than its first sentence).
 */
function fillsCaptionLine(first: ContentBlock, previous: ContentBlock, block: ContentBlock): boolean {
  const taller = Math.max(first.rect.height, block.rect.height);
  return rightEdge(previous) >= rightEdge(first) - MIN_INDENT && Math.abs(first.rect.height - block.rect.height) <= CAPTION_TYPE_TOLERANCE * taller;
}

function opensNextItem(first: ContentBlock, block: ContentBlock): boolean {
  const item = listEnumerator(first.text);
  const next = item === undefined ? undefined : listEnumerator(block.text);
  return next !== undefined && followsEnumerator(item!, next);
}

/** Whether B, at the top of its column or page, starts at its column's margin (not indented, no list mark). */
function startsAtMargin(block: ContentBlock, page: PageMeasures): boolean {
  const column = page.columns.edgesAt(block.rect.x);
  return block.rect.x <= Math.min(column.left, page.medianLeft) + INDENT_TOLERANCE && !opensListItem(block.text);
}

/**
 * Whether a paragraph runs on from P, at the foot of a column or page, to B at the top of the
 * next: it does when P's text is unfinished; when P ends a sentence, only when P fills its line
 * and B starts at the margin.
 */
function continuesAfterBreak(previous: ContentBlock, block: ContentBlock, previousRight: number, page: PageMeasures): boolean {
  const previousText = previous.text.trim();
  if (isApparatus(previous) || isApparatus(block) || previousText === '' || block.text.trim() === '') return false;
  // A paragraph keeps its type size from one page or column to the next.
  const sizes = [previous.rect.height, block.rect.height].sort((a, b) => a - b);
  if (sizes[1] > SAME_SIZE_RATIO * sizes[0]) return false;
  if (HYPHENATED_END.test(previousText) && LOWER_CASE_START.test(block.text.trim())) return true;
  // At the foot of a column, a line that stops well short of its edge ends its paragraph,
  // sentence or not (at a page's foot, an unfinished sentence runs on, unless the next page's
  // first line stands in from the margin: an indented paragraph, a display, an item of its own;
  // or opens with a bullet or a Chinese numeral's item or section, "三、计算题"; or opens an item
  // or example by its number: a label alone, "(1)", whose text stands apart beside it, or a
  // numbered line after a line that leads into a list with a colon).
  const short = rightEdge(previous) < previousRight - SHORT_LINE_MARGIN;
  if (short && previous.pageIndex === block.pageIndex) return false;
  if (!endsSentence(previousText)) {
    const text = block.text.trim();
    const leadsIn = /[:;]$/u.test(previousText);
    const opensItem = isBareEnumerator(text) || (leadsIn && listEnumerator(text) !== undefined);
    return !opensWithBullet(text) && !opensWithChineseNumeral(text) && !opensItem && !(short && !startsAtMargin(block, page));
  }
  if (short) return false;
  const column = page.columns.edgesAt(block.rect.x);
  return block.rect.x <= column.left + MIN_INDENT && startsAtMargin(block, page);
}

/**
 * The right edge a full line of P's column reaches: the page's, or on a page of columns its
 * column's, so that a line of the left column is not taken for short beside the right one.
 */
function fullLineEdge(previous: ContentBlock, context: GroupingContext): number {
  const page = context.measures.get(previous.pageIndex)!;
  return Math.min(context.referenceEdge(previous.pageIndex), page.columns.edgesAt(previous.rect.x).right + SHORT_LINE_MARGIN / 2);
}

/**
 * Whether B, first on the next page, opens the next entry of a list set with hanging indents: the
 * entry before the break stands out at its first line, its other lines set in by one indent, and B
 * stands out by that indent from the line under it, as an entry's first line does (a reference
 * whose last line ends without a full stop is no sentence running on).
 */
function opensEntryAfterHangingIndent(group: readonly ContentBlock[], block: ContentBlock, below: ContentBlock | undefined): boolean {
  const [first, previous] = [group[0], group[group.length - 1]];
  const hang = previous.rect.x - first.rect.x;
  if (below === undefined || group.length < 2 || first.pageIndex !== previous.pageIndex || hang < MIN_INDENT || hang > MAX_INDENT) return false;
  if (group.some((line, index) => index > 0 && Math.abs(line.rect.x - previous.rect.x) > MIN_INDENT / 2)) return false;
  return Math.abs(below.rect.x - block.rect.x - hang) <= MIN_INDENT / 2;
}

/** How many usual line steps short of the text's foot a page's last line stands when its page ends early. */
const EARLY_END_STEPS = 5;
/** The line step taken, in line heights, on a page with too few lines to measure its own. */
const DEFAULT_STEP_FACTOR = 1.2;

/**
 * Whether the text ends with P, the last line of its page, though B opens the next page: P stands
 * well above the foot of the text (the page's other columns, or the next page, reach further
 * down) with nothing under it, so its page ended early, as a story's short last column or a title
 * page does; and P stops short of the room its line had, with no comma, colon or dash leading on,
 * or B stands well below the top of the text, as a citation block set low on its page does. A page
 * full to its foot may break a paragraph; one that ends early was ended there (a display or a
 * paragraph's last line is never set alone at a page's top).
 */
function endsBeforeBreak(previous: ContentBlock, block: ContentBlock, context: GroupingContext): boolean {
  const own = context.measures.get(previous.pageIndex)!;
  const next = context.measures.get(block.pageIndex)!;
  const step = own.lineStep ?? DEFAULT_STEP_FACTOR * own.medianLineHeight;
  const bottom = previous.rect.y + previous.rect.height;
  if (Math.max(own.textFoot, next.textFoot) - bottom < EARLY_END_STEPS * step) return false;
  const previousText = previous.text.trim();
  const lowStart = block.rect.y - Math.min(own.textTop, next.textTop) >= EARLY_END_STEPS * step;
  if (!lowStart && (RUNS_ON_END.test(previousText) || !firstWordWouldFit(previous, block, fullLineEdge(previous, context)))) return false;
  return !own.lines.some(
    (line) => line !== previous && line.rect.y >= bottom - own.medianLineHeight / 2 && line.rect.x < rightEdge(previous) && rightEdge(line) > previous.rect.x,
  );
}

function crossesPage(group: readonly ContentBlock[], block: ContentBlock, context: GroupingContext): boolean {
  const previous = group[group.length - 1];
  if (opensEntryAfterHangingIndent(group, block, context.secondLines.get(block))) return false;
  return continuesAfterBreak(previous, block, fullLineEdge(previous, context), context.measures.get(block.pageIndex)!);
}

function continuesInNextColumn(previous: ContentBlock, block: ContentBlock, context: GroupingContext): boolean {
  const page = context.measures.get(block.pageIndex)!;
  return continuesAfterBreak(previous, block, page.columns.edgesAt(previous.rect.x).right + SHORT_LINE_MARGIN / 2, page);
}

/**
 * Whether B carries on the paragraph that a float or the page's notes interrupted, the group
 * ending with P: P's sentence is unfinished and B opens no paragraph, list item or address of its own.
 */
function resumesAfterInterruption(
  block: ContentBlock,
  group: readonly ContentBlock[],
  afterListing: boolean,
  context: GroupingContext,
): boolean {
  const previous = group[group.length - 1];
  const previousText = previous.text.trim();
  if (block.pageIndex < previous.pageIndex || (!HYPHENATED_END.test(previousText) && endsSentence(previousText))) return false;
  const page = context.measures.get(block.pageIndex)!;
  // Text that opens afresh after a listing is text of its own: the line before the listing
  // named it (an example's title) or led into it. So is text opened by a command's name, as
  // documented code opens its notes ("\lhd and its relatives…") and sets the names of the next
  // item it describes in the margin.
  const text = block.text.trim();
  if (afterListing && (FRESH_START.test(text) || CODE_NAME_START.test(text))) return false;
  // An address after a float (an author's, under a grid of names) opens a line of its own.
  if (opensWithAddress(block.text)) return false;
  if (previous.pageIndex < block.pageIndex) return crossesPage(group, block, context);
  const below = block.rect.y > previous.rect.y;
  const previousRight = page.columns.edgesAt(previous.rect.x).right + SHORT_LINE_MARGIN / 2;
  return (below || startsColumnBeside(previous, block, page.medianLineHeight)) && continuesAfterBreak(previous, block, previousRight, page);
}

/** Repairs two encoding faults of ≥ and ≤. */
export function repairParagraphText(text: string): string {
  // Most paragraphs hold neither sign: a search for it is far cheaper than the patterns.
  const atLeast = text.includes('³') ? text.replace(/(?<![\p{L}\p{N}])³(?=\s+\d)/gu, '≥') : text;
  return atLeast.includes('£') ? atLeast.replace(/(?<![\p{L}\p{N}])£(?=\s+\d)/gu, '≤') : atLeast;
}

/**
 * Joins the members' lines with one space, except between CJK characters (or their full-width
 * punctuation): a line break in Chinese or Japanese text is not a word boundary, nor is one
 * within a web address. A word broken
 * with a hyphen at a line's end (or a page's) is joined again, unless the hyphen is its own.
 */
function joinLines(texts: readonly string[], atHand: TextAtHand): string {
  return texts.reduce((joined, text) => {
    if (joined === '') return text;
    // An address broken over lines reads whole again.
    if (continuesAddress(joined, text)) return joined + text;
    if (HYPHENATED_END.test(joined) && LOWER_CASE_START.test(text)) {
      return keepsLineEndHyphen(joined, text, atHand) ? joined + text : joined.slice(0, -1) + text;
    }
    // A number's hyphen before a word is the compound's own (a 4-year course), as is one a
    // capital stands beside.
    if (NUMBER_HYPHEN_END.test(joined) && LOWER_CASE_START.test(text)) return joined + text;
    if (LETTER_HYPHEN_END.test(joined) && LETTER_START.test(text)) {
      return keepsHyphenBesideCapital(joined, text, atHand) ? joined + text : joined.slice(0, -1) + text;
    }
    return CJK_END.test(joined) && CJK_START.test(text) ? joined + text : `${joined} ${text}`;
  }, '');
}

/**
 * A listing keeps its lines and their indentation; a listing whose parts stand on several pages
 * or columns is set flush: the indentation all of its lines share is taken off (the code's, under
 * the name in the margin that opens it).
 */
function listingText(group: readonly ContentBlock[], itemNames: ReadonlySet<string>): string {
  const lines = group.map((b) => b.text.trimEnd());
  const indent = (line: string) => line.length - line.trimStart().length;
  let shared = Infinity;
  const code = holds(itemNames, group[0]) ? lines.slice(1) : lines;
  for (const line of code) if (line !== '') shared = Math.min(shared, indent(line));
  const flush = shared > 0 && shared < Infinity ? lines.map((line) => line.slice(Math.min(shared, indent(line)))) : lines;
  return flush.join('\n').replace(/^\n+|\n+$/gu, '');
}

/** How a paragraph's text is made: a table's cells, the names that open listings and the spellings the text at hand shows. */
interface TextMaking {
  cells: ReadonlyMap<ContentBlock, TableCell>;
  itemNames: ReadonlySet<string>;
  atHand: TextAtHand;
}

function paragraphText(group: readonly ContentBlock[], { cells, itemNames, atHand }: TextMaking): string {
  if (cells.has(group[0])) return tableText(group, cells, (joined, next) => joinLines([joined, next], atHand));
  if (group[0].kind === 'table') return listingText(group, itemNames);
  const texts: string[] = [];
  for (let index = 0; index < group.length; index += 1) {
    const text = group[index].text.trim();
    if (text !== '') texts.push(text);
  }
  return repairParagraphText(joinLines(texts, atHand));
}

function paragraphBlock(group: ContentBlock[], readingOrder: number, making: TextMaking): ContentBlock | undefined {
  const text = paragraphText(group, making);
  // Leader dots and lone marks (a diagram's dots, accents set apart) are no text to read or translate.
  if (text === '' || (group[0].kind !== 'table' && MARKS_ONLY.test(text))) return undefined;
  const first = group[0];
  // The box of the lines on the paragraph's own page, and the least confidence of all its lines.
  let left = Infinity;
  let y = Infinity;
  let width = -Infinity;
  let bottom = -Infinity;
  let confidence = Infinity;
  for (const block of group) {
    confidence = Math.min(confidence, block.confidence);
    if (block.pageIndex !== first.pageIndex) continue;
    left = Math.min(left, block.rect.x);
    y = Math.min(y, block.rect.y);
    width = Math.max(width, block.rect.width);
    bottom = Math.max(bottom, block.rect.y + block.rect.height);
  }
  // Built from valid line blocks, the paragraph is valid as it stands. Its id is hashed when read:
  // a window's reading takes the ids of the page read alone, a page before's is read for its lines.
  return blockWithLazyId({
    documentId: first.documentId,
    pageIndex: first.pageIndex,
    kind: first.kind,
    source: first.source,
    text,
    rect: {
      x: left,
      y,
      width,
      height: Math.max(MIN_RECT_EXTENT, Math.min(1, bottom - y)),
    },
    readingOrder,
    confidence,
  });
}

function sameBlocks(a: readonly ContentBlock[], b: readonly ContentBlock[]): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index += 1) if (a[index] !== b[index]) return false;
  return true;
}

const MAX_LISTED_PART_LENGTH = 80;

function isPartSeparator(code: number): boolean {
  return code === 0x2c || code === 0x3b || code === 0xff0c || code === 0xff1b;
}

/**
 * Whether the text may be a list of at least three short parts: it has two commas or semicolons
 * and no part between them runs over the longest a listed part may be, once trimmed. Read in
 * place, since most paragraphs fail at once and need not be split: the reading stops at the
 * first mark of a part that stands too far past the part's first one.
 */
function mayBeShortList(text: string): boolean {
  let separators = 0;
  // Where the part read so far starts, past its leading white space; -1 before its first mark.
  let partStart = -1;
  for (let index = 0; index < text.length; index += 1) {
    if (isPartSeparator(text.charCodeAt(index))) {
      separators += 1;
      partStart = -1;
    } else if (partStart < 0) {
      if (!isWhiteSpaceAt(text, index)) partStart = index;
    } else if (index - partStart >= MAX_LISTED_PART_LENGTH && !isWhiteSpaceAt(text, index)) return false;
  }
  return separators >= 2;
}

function isEndorsingBodyList(text: string): boolean {
  // All parts but one name a body, so the text names one somewhere: most lists of names do not.
  if (!mayBeShortList(text) || !ENDORSING_BODY.test(text)) return false;
  const parts = text
    .split(/[,，;；]/u)
    .map((part) => part.trim())
    .filter((part) => part !== '');
  if (parts.length < 3) return false;
  if (parts.some((part) => part.length > MAX_LISTED_PART_LENGTH || SENTENCE_INSIDE.test(part))) return false;
  return parts.filter((part) => !ENDORSING_BODY.test(part)).length <= 1;
}

function isFrontMatterNotice(text: string): boolean {
  return (
    (text.includes(DOI_PREFIX) && DOI_NOTICE.test(text)) ||
    NOTICE_PATTERNS.some((pattern) => pattern.test(text)) ||
    (COMMA_BEFORE_DIGIT.test(text) && NAME_RUN_INTO_NUMBER.test(text)) ||
    isEndorsingBodyList(text)
  );
}

/**
 * Whether a paragraph under a references heading is prose about the references (a style guide's
 * section so named) rather than an entry of the list: sentences with no year, no number of an
 * entry, no author's initial and none of a citation's marks.
 */
function isProseAmongReferences(text: string): boolean {
  return (
    isProseSentence(text) &&
    !YEAR.test(text) &&
    !AUTHOR_INITIAL.test(text) &&
    listEnumerator(text) === undefined &&
    !isCitationBlock({ text })
  );
}

function markApparatusTails(paragraphs: ContentBlock[]): ContentBlock[] {
  const referencesSeen = new Set<number>();
  return paragraphs.map((block) => {
    const text = block.text.trim();
    if (referencesSeen.has(block.pageIndex)) {
      return block.kind === 'footnote' || isProseAmongReferences(text) ? block : withKind(block, 'footnote');
    }
    if (REFERENCES_HEADING.test(text)) {
      referencesSeen.add(block.pageIndex);
      return block;
    }
    return block.kind !== 'footnote' && isFrontMatterNotice(text) ? withKind(block, 'footnote') : block;
  });
}

const TITLE_WORD = /^\p{Lu}/u;
const MIN_TITLE_WORDS = 2;
const MAX_TITLE_WORDS = 8;
/** Words this short may stay in lower case inside a title ("Link to Learning"). */
const MAX_MINOR_WORD = 3;

/**
 * Whether a line reads as a title set in body type ("Learning Objectives", "Link to Learning"):
 * a few words, each longer one capitalised, no comma (as a name and address have) and no
 * closing punctuation.
 */
function isTitleLine(text: string): boolean {
  const words = text.trim().split(/\s+/u);
  if (words.length < MIN_TITLE_WORDS || words.length > MAX_TITLE_WORDS || /[,;]|[.:!?)\]"'”]$/u.test(text.trim())) return false;
  if (repeatsOneWord(text)) return false;
  return words.every((word, index) => TITLE_WORD.test(word) || (index > 0 && /^\p{Ll}+$/u.test(word) && word.length <= MAX_MINOR_WORD));
}

/** A page's paragraphs with the lines each was made from. */
export interface ParagraphLines {
  paragraphs: ContentBlock[];
  /** The line blocks of each paragraph, in reading order (those of the pages it runs on to included). */
  members: ContentBlock[][];
  /**
   * With a page asked for: its part of the paragraph begun on an earlier page that the page before
   * holds (read as a paragraph of its own, first on the page), its lines, and the page where that
   * paragraph begins.
   */
  carried?: { paragraph: ContentBlock; lines: ContentBlock[]; fromPage: number };
}

/**
 * Whether a paragraph made of one line is a title over prose: a title line, and the paragraph
 * after it, on its page, is a sentence (or opens a list with a colon).
 */
function titlesProse(group: readonly ContentBlock[], paragraph: ContentBlock, next: readonly ContentBlock[] | undefined): boolean {
  const nextText = next?.at(-1)!.text.trim() ?? '';
  return (
    group.length === 1 &&
    paragraph.kind === 'paragraph' &&
    next !== undefined &&
    next[0].kind === 'paragraph' &&
    next[0].pageIndex === paragraph.pageIndex &&
    (endsSentence(nextText) || nextText.endsWith(':')) &&
    isTitleLine(paragraph.text)
  );
}

/**
 * Joins line blocks of one or more pages into paragraph blocks, as `groupBlocksIntoParagraphs`
 * does, and names the lines each paragraph was made from.
 *
 * With `onlyPage`, its lines in a group begun on an earlier page are the page before's to read,
 * as far as `heldBefore` names them (all of them without it): the page before reads its window
 * only, so the lines of a listing or paragraph that runs on over more than one page break are read
 * by their own page, as a paragraph first on it. A line `heldBefore` names is left out of the
 * page's groups wherever it stands: the page before, reading other pages around it, may take a
 * line at this page's top for a running head where this page does not, and read on past it into
 * lines this page reads after that line.
 */
export function groupParagraphLines(blocks: readonly ContentBlock[], onlyPage?: number, heldBefore?: ReadonlySet<string>): ParagraphLines {
  if (onlyPage !== undefined || heldBefore !== undefined || blocks.length === 0) return readParagraphLines(blocks, onlyPage, heldBefore);
  const known = readAlone.get(blocks[0]);
  const read = known !== undefined && sameBlocks(known.blocks, blocks) ? known.read : readParagraphLines(blocks);
  if (read !== known?.read) readAlone.set(blocks[0], { blocks: [...blocks], read });
  // Each reader gets lists of its own.
  return { paragraphs: [...read.paragraphs], members: read.members.map((lines) => [...lines]) };
}

/**
 * A page's lines made ready to be grouped, as far as that depends on the page's own lines: its
 * corrections, its loose marks gathered, its grids of cells found, its displays joined, its
 * measures taken and a detached line at its top dropped. A grid or a formula's run that ends the
 * page reads the line after it (a sentence running on through it), so where the page's last
 * line may end one, what follows the corrections depends on that line too.
 */
interface PreparedPage {
  /** The page's lines, running heads and folios left out, in reading order: what it was made from. */
  lines: readonly ContentBlock[];
  /** The lines corrected, with the loose marks gathered. */
  marked: ContentBlock[];
  looseMarks: ReadonlySet<string>;
  /** Whether the page's last line may end a grid or a formula's run, which reads the line after the page. */
  readsOn: boolean;
  /** Found once the line after the page is known. */
  rest?: PreparedRest;
}

/** What follows the corrections of a page's lines. */
interface PreparedRest {
  /** The line after the page, the first of the next page's in the reading, that it was found with. */
  after: ContentBlock | undefined;
  grids: TableRows[];
  /** The lines with the displays joined. */
  ordered: ContentBlock[];
  inSentence: ReadonlySet<string>;
  facts: PageFacts;
  /** The lines with a detached line at the page's top dropped. */
  kept: ContentBlock[];
}

/**
 * The last preparation of each page, by its first line: a page is read alone, with the pages
 * beside it and as their neighbour, from the same lines.
 */
const preparedByFirstLine = new RecentlyUsed<ContentBlock, PreparedPage>(KEPT_READINGS);

function prepareRest(marked: ContentBlock[], readsOn: boolean, after: ContentBlock | undefined): PreparedRest {
  const reading = readsOn && after !== undefined ? [...marked, after] : marked;
  // A grid of cells is found before the displays are joined: its cells would read as a formula's pieces.
  const grids = findCellGrids(reading);
  const displays = joinDisplayLines(reading, new Set(grids.flat(2)));
  const ordered = reading === marked ? displays.blocks : displays.blocks.filter((line) => line !== after);
  const facts = measurePage(ordered);
  const kept = dropDetachedTopLines(ordered, new Map([[ordered[0].pageIndex, facts]]), displays.inSentence);
  return { after, grids, ordered, inSentence: displays.inSentence, facts, kept };
}

/** Prepares the lines of one or more pages (in reading order) page by page; see `PreparedPage`. */
function preparePages(lines: readonly ContentBlock[]): Array<{ looseMarks: ReadonlySet<string>; rest: PreparedRest }> {
  const pages: PreparedPage[] = [];
  for (let start = 0; start < lines.length; ) {
    let end = start + 1;
    while (end < lines.length && lines[end].pageIndex === lines[start].pageIndex) end += 1;
    const run = lines.slice(start, end);
    const known = preparedByFirstLine.get(run[0]);
    if (known !== undefined && sameBlocks(known.lines, run)) {
      pages.push(known);
    } else {
      // The marks around the page's text are gathered first: a ruler's numbers set off each
      // other's baselines are no formula.
      const { blocks: marked, gathered } = gatherLooseMarks(releaseListItemHeadings(releaseBodyCaptions(joinSectionNumbers(run))));
      const last = marked[marked.length - 1];
      const readsOn = isCell(last) || mayEndFormulaRun(last);
      const page: PreparedPage = { lines: run, marked, looseMarks: gathered, readsOn };
      preparedByFirstLine.set(run[0], page);
      pages.push(page);
    }
    start = end;
  }
  return pages.map((page, index) => {
    const after = pages[index + 1]?.marked[0];
    if (page.rest === undefined || (page.readsOn && page.rest.after !== after)) page.rest = prepareRest(page.marked, page.readsOn, after);
    return { looseMarks: page.looseMarks, rest: page.rest };
  });
}

/**
 * The last reading of lines read alone, by their first line: a page is read alone as the page a
 * run translates, as its neighbours' neighbour and by the views, from the same line blocks.
 */
const readAlone = new RecentlyUsed<ContentBlock, { blocks: readonly ContentBlock[]; read: ParagraphLines }>(KEPT_READINGS);

function byPageThenOrder(a: ContentBlock, b: ContentBlock): number {
  return a.pageIndex - b.pageIndex || a.readingOrder - b.readingOrder;
}

function readParagraphLines(blocks: readonly ContentBlock[], onlyPage?: number, held?: ReadonlySet<string>): ParagraphLines {
  const furniture = pageFurniture(blocks);
  const pages = preparePages(sortedBy(blocks.filter((block) => !furniture.has(block)), byPageThenOrder));
  const looseMarks = new Set<string>();
  const inSentence = new Set<string>();
  const grids: TableRows[] = [];
  const ordered: ContentBlock[] = [];
  const dropped: ContentBlock[] = [];
  const facts = new Map<number, PageFacts>();
  // The page's own line dropped at its top that is its text after all, read as a paragraph of its own.
  let topLine: ContentBlock | undefined;
  for (const { looseMarks: marks, rest } of pages) {
    for (const id of marks) looseMarks.add(id);
    for (const id of rest.inSentence) inSentence.add(id);
    for (const grid of rest.grids) grids.push(grid);
    for (let index = 0; index < rest.ordered.length; index += 1) ordered.push(rest.ordered[index]);
    if (pages.length > 1 && rest.ordered[0].pageIndex === onlyPage && dropsTextTypeLine(rest)) topLine = rest.ordered[0];
    for (let index = 0; index < rest.kept.length; index += 1) dropped.push(rest.kept[index]);
    facts.set(rest.ordered[0].pageIndex, rest.facts);
  }
  const kept = markNotesOverPageBreaks(releaseRunOnHeadings(dropped, facts), facts);
  // The pages are measured again only where a line was dropped or a heading released.
  const measures = sameBlocks(kept, ordered) ? new Map([...facts].map(([pageIndex, page]) => [pageIndex, withColumns(page)])) : measurePages(kept);
  const counters = new Map<number, number>();
  const paragraphs: ContentBlock[] = [];
  const members: ContentBlock[][] = [];
  let carried: ParagraphLines['carried'];
  // The page's lines that the page before reads, found in groups begun on the page.
  const heldInOwn: ContentBlock[] = [];
  const { ordered: read, cells } = readTables(kept, measures, [captionedTables, contentsTables, indexTables, cellGridTables(grids)]);
  const itemNames = itemNameLines(read);
  const groups = groupLines(read, measures, onlyPage ?? Infinity, { cells, inSentence, looseMarks, itemNames });
  if (topLine) {
    const first = groups.findIndex((group) => group[0].pageIndex === onlyPage);
    groups.splice(first < 0 ? groups.length : first, 0, [topLine]);
  }
  const making: TextMaking = { cells, itemNames, atHand: new TextAtHand(() => kept.map((block) => block.text)) };
  const nextOrder = (pageIndex: number) => {
    const readingOrder = counters.get(pageIndex) ?? 0;
    counters.set(pageIndex, readingOrder + 1);
    return readingOrder;
  };
  const add = (group: ContentBlock[], paragraph: ContentBlock, next: readonly ContentBlock[] | undefined) => {
    paragraphs.push(titlesProse(group, paragraph, next) ? withKind(paragraph, 'heading') : paragraph);
    members.push(group);
  };
  groups.forEach((whole, index) => {
    const pageIndex = whole[0].pageIndex;
    if (onlyPage !== undefined && pageIndex !== onlyPage) {
      nextOrder(pageIndex);
      const lines = pageIndex < onlyPage ? whole.filter((block) => block.pageIndex === onlyPage) : [];
      if (lines.length === 0) return;
      const theirs = held ? lines.filter((block) => held.has(block.blockId)) : lines;
      const paragraph = theirs.length > 0 ? paragraphBlock(theirs, 0, making) : undefined;
      if (paragraph) carried = { paragraph, lines: theirs, fromPage: pageIndex };
      const own = held ? lines.filter((block) => !held.has(block.blockId)) : [];
      const continuation = own.length > 0 ? paragraphBlock(own, nextOrder(onlyPage), making) : undefined;
      if (continuation) add(own, continuation, undefined);
      return;
    }
    let group = whole;
    if (held && pageIndex === onlyPage) {
      group = whole.filter((block) => !held.has(block.blockId));
      if (group.length < whole.length) heldInOwn.push(...whole.filter((block) => held.has(block.blockId)));
    }
    if (group.length === 0) return;
    const paragraph = paragraphBlock(group, nextOrder(pageIndex), making);
    if (paragraph) add(group, paragraph, groups[index + 1]);
  });
  // Lines the page before reads past a line it takes for a running head are its part of the page too.
  if (carried === undefined && heldInOwn.length > 0) {
    const paragraph = paragraphBlock(heldInOwn, 0, making);
    if (paragraph) carried = { paragraph, lines: heldInOwn, fromPage: heldInOwn[0].pageIndex - 1 };
  }
  return { paragraphs: markApparatusTails(paragraphs), members, ...(carried ? { carried } : {}) };
}

/**
 * Joins line blocks of one or more pages into paragraph blocks: drops running heads, folios and
 * detached top lines, joins lines across page breaks, repairs hyphenation and marks reference
 * lists and front-matter notices as footnotes. A paragraph belongs to the page of its first line.
 * With `onlyPage`, only that page's paragraphs are made (the other pages' lines are still read,
 * so a paragraph running on into the next page comes out whole).
 */
export function groupBlocksIntoParagraphs(blocks: readonly ContentBlock[], onlyPage?: number): ContentBlock[] {
  return groupParagraphLines(blocks, onlyPage).paragraphs;
}
