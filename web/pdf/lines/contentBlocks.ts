import { deriveBlockId, type ContentBlock } from '../../store';
import { classifyLine, relabelHeadingOnlyPage } from './lineKinds';
import { median } from './median';
import { pageTextLines, type PageTextLine, type TextPage } from './pageTextLines';
import { normalizePageBox } from './rects';

/** What the block reader needs of an opened document (pdf.js's document proxy satisfies it). */
export interface TextDocument {
  getPage(pageNumber: number): Promise<TextPage>;
}

/** The type size most of the page's characters are set in. */
function bodyTypeSize(lines: readonly PageTextLine[]): number {
  const bySize = lines.map((line) => ({ size: line.size, count: line.text.length })).sort((a, b) => a.size - b.size);
  const total = bySize.reduce((sum, entry) => sum + entry.count, 0);
  let seen = 0;
  for (const entry of bySize) {
    seen += entry.count;
    if (seen * 2 > total) return entry.size;
  }
  return 0;
}

/** The line blocks of one page, in reading order, each with its guessed kind. */
export async function extractPageContentBlocks(
  page: TextPage,
  documentId: string,
  pageIndex: number,
): Promise<ContentBlock[]> {
  const { width: W, height: H } = page.getViewport({ scale: 1 });
  const lines = await pageTextLines(page);
  const heights = lines.map((line) => line.reading.bottom - line.reading.top).filter((h) => h > 0);
  const medianLineHeight = heights.length > 0 ? median(heights) : undefined;
  const body = bodyTypeSize(lines);
  const guessed = lines.map((line) => ({
    text: line.text,
    kind: classifyLine(
      line.text,
      line.reading.top,
      line.reading.bottom - line.reading.top,
      line.framePageHeight,
      medianLineHeight,
      { line: line.size, body },
    ),
  }));
  const kinds = relabelHeadingOnlyPage(guessed);
  // Every field is valid by construction (finite line boxes clamped into the page), so the
  // records are built as they are rather than run through the schema line by line.
  return lines.map((line, readingOrder) => ({
    blockId: deriveBlockId(documentId, pageIndex, readingOrder, line.text),
    documentId,
    pageIndex,
    kind: kinds[readingOrder],
    source: 'pdf-text-layer',
    text: line.text,
    rect: normalizePageBox(line.page, W, H),
    readingOrder,
    confidence: 1,
  }));
}

/** The line blocks of pages first..last (0-based, inclusive), reading one page at a time. */
export async function extractScopeContentBlocks(
  document: TextDocument,
  documentId: string,
  firstPageIndex: number,
  lastPageIndex: number,
): Promise<ContentBlock[]> {
  const blocks: ContentBlock[] = [];
  for (let pageIndex = firstPageIndex; pageIndex <= lastPageIndex; pageIndex += 1) {
    const page = await document.getPage(pageIndex + 1);
    blocks.push(...(await extractPageContentBlocks(page, documentId, pageIndex)));
  }
  return blocks;
}
