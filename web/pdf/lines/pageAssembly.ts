// A page's paragraphs as every reader of the page takes them: the page run translates them and
// the reflowed page shows them, so a passage the run translates always has its block on the
// reflowed page. The page is read with the pages either side: the paragraph that runs on to the
// next page reads whole, and the page's part of one begun on the page before is named as such.
// Every line is read by one page only: the page before reads as far as its own window sees, so
// where a listing or paragraph runs on over two page breaks or more, the page reads the lines the
// page before cannot see, as a paragraph first on the page. Which lines those are is found by
// reading the page before as it reads itself, with the page before it, whatever this page's own
// reading finds at the break: running heads are told from the pages around, and the page before
// may read on past a line at this page's top that this page's window does not take for one.
//
// A paragraph's id is the id of the paragraph that begins at the same line when the page is read
// alone: those are the ids figures, notes and stored passages name. A paragraph that begins
// where no paragraph of the page alone does keeps the id its own reading gives it.
import type { ContentBlock } from '../../store';
import { withBlockId } from './lazyBlockIds';
import { groupParagraphLines, type ParagraphLines } from './paragraphs';

export interface PageLines {
  pageIndex: number;
  /**
   * The line blocks of the page before the page before: none at the book's start or outside the
   * reading window. Read only where a paragraph runs on to the page from the page before.
   */
  earlier?: readonly ContentBlock[];
  /** The line blocks of the page before: none at the book's start or outside the reading window. */
  previous: readonly ContentBlock[];
  lines: readonly ContentBlock[];
  /** The line blocks of the page after: none at the book's end or outside the reading window. */
  next: readonly ContentBlock[];
  /**
   * The line blocks inside the figures of the page and of its neighbours: kept out of the
   * paragraphs that are translated. The neighbours' are needed too: a paragraph running on below
   * a figure at the next page's top is then read the same from both pages, and held by one.
   */
  figureLineIds?: ReadonlySet<string>;
  /**
   * The reading whose ids the paragraphs take: by default the page's lines grouped alone, which
   * a caller that has them already passes; a caller that reads fewer lines than the page shows
   * (its listings left out) passes the reading of the page's whole text.
   */
  alone?: ParagraphLines;
}

/** The page's part of a paragraph begun on an earlier page. */
export interface ContinuedParagraph {
  blockId: string;
  /** The page the paragraph begins on, whose reading holds it whole. */
  fromPage: number;
}

export interface PageAssembly {
  /** The page's paragraphs outside its figures: what the page run translates. */
  paragraphs: ContentBlock[];
  /** The page's paragraphs of all its text, figures included: what a source-only page shows. */
  allParagraphs: ContentBlock[];
  /**
   * What a view of the page shows, in reading order: the part of a paragraph begun on the page
   * before, the paragraphs outside figures, and the paragraphs of text inside figures.
   */
  shown: ContentBlock[];
  continued?: ContinuedParagraph;
}

/** Ids of the page's paragraphs read alone, by the id of their first line. */
function viewIdsByFirstLine(alone: ParagraphLines): Map<string, string> {
  return new Map(alone.members.map((members, index) => [members[0].blockId, alone.paragraphs[index].blockId]));
}

function withId(block: ContentBlock, firstLine: ContentBlock, viewIds: ReadonlyMap<string, string>): ContentBlock {
  const id = viewIds.get(firstLine.blockId);
  return id === undefined ? block : withBlockId(block, id);
}

function paragraphsWithViewIds(read: ParagraphLines, viewIds: ReadonlyMap<string, string>): ContentBlock[] {
  return read.paragraphs.map((paragraph, index) => withId(paragraph, read.members[index][0], viewIds));
}

/** The reading order on the page of each paragraph's first line. */
function firstLineOrders(read: ParagraphLines, paragraphs: readonly ContentBlock[]): Map<string, number> {
  return new Map(paragraphs.map((paragraph, index) => [paragraph.blockId, read.members[index][0].readingOrder]));
}

/**
 * The ids of the page's lines that the page before reads: the lines of the page in the paragraphs
 * that page holds, read as it reads itself.
 */
function heldByPageBefore(pageIndex: number, window: readonly ContentBlock[]): ReadonlySet<string> {
  const before = groupParagraphLines(window, pageIndex - 1);
  return new Set(before.members.flat().flatMap((line) => (line.pageIndex === pageIndex ? [line.blockId] : [])));
}

/** Reads a page's paragraphs with its neighbours' lines; see `PageAssembly`. */
export function assemblePage({ pageIndex, earlier = [], previous, lines, next, figureLineIds, alone }: PageLines): PageAssembly {
  const viewIds = viewIdsByFirstLine(alone ?? groupParagraphLines(lines));
  const all = [...previous, ...lines, ...next];
  const outsideFigures = (blocks: readonly ContentBlock[]) =>
    figureLineIds && figureLineIds.size > 0 ? blocks.filter((line) => !figureLineIds.has(line.blockId)) : blocks;
  // Without the page before the page before, the page before reads all it sees of the page.
  const beforeWindow = earlier.length > 0 && previous.length > 0 ? [...earlier, ...previous, ...lines] : undefined;
  const beforeOutside = beforeWindow && outsideFigures(beforeWindow);
  const heldOutside = beforeOutside && heldByPageBefore(pageIndex, beforeOutside);
  // The page before hands on its reading outside figures, or that of all its text where it is
  // kept in the source language, which this page cannot tell: the reading of all this page's
  // text leaves to the page before only the lines both of its readings hold, so that a line of a
  // figure here, which a translated page before leaves out, is still read by one page.
  const heldAll =
    beforeOutside?.length === beforeWindow?.length
      ? heldOutside
      : new Set([...heldByPageBefore(pageIndex, beforeWindow!)].filter((id) => heldOutside!.has(id)));
  const allRead = groupParagraphLines(all, pageIndex, heldAll);
  const allParagraphs = paragraphsWithViewIds(allRead, viewIds);
  const outside = figureLineIds && figureLineIds.size > 0 ? outsideFigures(all) : undefined;
  const read = outside ? groupParagraphLines(outside, pageIndex, heldOutside) : allRead;
  const paragraphs = outside ? paragraphsWithViewIds(read, viewIds) : allParagraphs;

  let shown = paragraphs;
  if (outside) {
    // Text inside figures is shown where the figure has no picture: the paragraphs that begin
    // inside a figure (a source-only page names them) stand among the others by their first line.
    const figureText = allParagraphs.filter((_, index) => figureLineIds!.has(allRead.members[index][0].blockId));
    if (figureText.length > 0) {
      const order = new Map([...firstLineOrders(read, paragraphs), ...firstLineOrders(allRead, allParagraphs)]);
      shown = [...paragraphs, ...figureText].sort((a, b) => order.get(a.blockId)! - order.get(b.blockId)!);
    }
  }
  if (!read.carried) return { paragraphs, allParagraphs, shown };
  const carried = withId(read.carried.paragraph, read.carried.lines[0], viewIds);
  return {
    paragraphs,
    allParagraphs,
    shown: [carried, ...shown],
    continued: { blockId: carried.blockId, fromPage: read.carried.fromPage },
  };
}

/**
 * The paragraphs of consecutive pages (the line blocks of pages `first` to `last`, in page order)
 * as each page reads them: a paragraph over a page break once, whole, on the page it begins on,
 * under the id its block has on that page.
 */
export function assemblePages(lines: readonly ContentBlock[], first: number, last: number): ContentBlock[] {
  const byPage = new Map<number, ContentBlock[]>();
  for (const line of lines) {
    const page = byPage.get(line.pageIndex);
    if (page) page.push(line);
    else byPage.set(line.pageIndex, [line]);
  }
  const linesOf = (pageIndex: number) => byPage.get(pageIndex) ?? [];
  const paragraphs: ContentBlock[] = [];
  for (let pageIndex = first; pageIndex <= last; pageIndex += 1) {
    if (!byPage.has(pageIndex)) continue;
    const earlier = pageIndex - 1 > first ? linesOf(pageIndex - 2) : [];
    const previous = pageIndex > first ? linesOf(pageIndex - 1) : [];
    const next = pageIndex < last ? linesOf(pageIndex + 1) : [];
    paragraphs.push(...assemblePage({ pageIndex, earlier, previous, lines: linesOf(pageIndex), next }).paragraphs);
  }
  return paragraphs;
}
