import { readableBlocks, type ReadableBlock, type ReadableDocument, type ReadableSection } from '../store/readableDocument';

/** The reading window: at most 60 blocks of a document are rendered at once. */
export const windowSize = 60;

/** The first index of the window that holds the block at `index`. */
export function windowStartFor(index: number): number {
  return Math.max(0, Math.floor(index / windowSize) * windowSize);
}

export function windowStatus(start: number, blockCount: number): string {
  return `第 ${start + 1}–${Math.min(blockCount, start + windowSize)} 段，共 ${blockCount} 段`;
}

export interface WindowSection {
  section: ReadableSection;
  /** Shown as a heading above the section's blocks in the window. */
  showTitle: boolean;
  blocks: ReadableBlock[];
}

/**
 * The sections with at least one block in the window, each with its blocks there. A section's
 * title is left out when it is the document's title, or when its first block is a heading of
 * the same text that is itself in the window.
 */
export function windowSections(document: ReadableDocument, start: number): WindowSection[] {
  const end = start + windowSize;
  const shown: WindowSection[] = [];
  let index = 0;
  for (const section of document.sections) {
    const first = index;
    index += section.blocks.length;
    const from = Math.max(first, start);
    const to = Math.min(index, end);
    if (from >= to) continue;
    const blocks = section.blocks.slice(from - first, to - first);
    const opening = section.blocks[0];
    const openingRepeatsTitle = opening.kind === 'heading' && opening.text.trim() === section.title.trim() && first >= start;
    shown.push({ section, blocks, showTitle: section.title.trim() !== document.title.trim() && !openingRepeatsTitle });
  }
  return shown;
}

/** The index of a block in the document, or -1. */
export function blockIndexOf(document: ReadableDocument, blockId: string): number {
  return readableBlocks(document).findIndex((block) => block.blockId === blockId);
}

/** What the position observer reads of one of its reports. */
export type BandReport = Pick<IntersectionObserverEntry, 'target' | 'isIntersecting' | 'boundingClientRect'>;

/**
 * The block in the reading band after one delivery of the position observer's reports, given in
 * the order they were made: of the blocks whose newest report has them in the band, the topmost.
 * A busy page can be handed the reports of several frames at once, so a block reported entering
 * the band may have left it again by a later report in the same delivery.
 */
export function reportInBand<T extends BandReport>(reports: readonly T[]): T | undefined {
  const newest = new Map<Element, T>();
  for (const report of reports) newest.set(report.target, report);
  return [...newest.values()]
    .filter((report) => report.isIntersecting)
    .sort((a, b) => a.boundingClientRect.top - b.boundingClientRect.top)[0];
}

/** The line that says what kind of source is being read. */
export function documentDisclosure(document: ReadableDocument): string {
  const kind =
    document.format === 'subtitle'
      ? '字幕原文 · 保留時間引用'
      : document.format === 'epub'
        ? 'EPUB 原文'
        : document.sourceLocator.kind === 'url'
          ? '網頁文章原文'
          : '貼上的原文';
  return `${kind} · 本機閱讀與筆記`;
}

export const readAloudLanguages = [
  { value: 'en-US', label: '英文' },
  { value: 'zh-TW', label: '繁體中文' },
  { value: 'ja-JP', label: '日文' },
  { value: 'de-DE', label: '德文' },
  { value: 'fr-FR', label: '法文' },
] as const;
