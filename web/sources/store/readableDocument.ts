import { deriveDocumentIdOfText } from '../../store';

/**
 * The one record shape of every local source that is not a PDF book: sections of blocks, each
 * block carrying a locator that says exactly where it sits in its source.
 */

export const readableFormats = ['article-text', 'subtitle', 'epub'] as const;
export type ReadableFormat = (typeof readableFormats)[number];

export type ReadableBlockKind = 'paragraph' | 'heading' | 'subtitle' | 'source-table' | 'image';

export interface TextRangeLocator {
  kind: 'text-range';
  sectionId: string;
  start: number;
  end: number;
}

export interface SubtitleCueLocator {
  kind: 'subtitle-cue';
  cueId: string;
  startMs: number;
  endMs: number;
}

export interface EpubSpineLocator {
  kind: 'epub-spine';
  spineHref: string;
  blockIndex: number;
}

export type ReadableLocator = TextRangeLocator | SubtitleCueLocator | EpubSpineLocator;

export interface ReadableBlock {
  blockId: string;
  kind: ReadableBlockKind;
  text: string;
  readingOrder: number;
  locator: ReadableLocator;
  /** "source-table" blocks only: the sanitised table markup. */
  sourceHtml?: string;
  /** "image" blocks only: the alternative text, equal to `text`. */
  alt?: string;
  /** "image" blocks only, optional: a base64 PNG, JPEG or WebP data URL. */
  imageDataUrl?: string;
}

export interface ReadableSection {
  sectionId: string;
  title: string;
  depth: 0;
  ordinal: number;
  blocks: ReadableBlock[];
}

export type ReadableSourceLocator =
  | { kind: 'pasted'; label: string }
  | { kind: 'url'; url: string; capturedAt: string }
  | { kind: 'file'; name: string };

export interface ReadableDocument {
  id: string;
  hash: string;
  format: ReadableFormat;
  title: string;
  sections: ReadableSection[];
  sourceLocator: ReadableSourceLocator;
  sourceText: string;
  warnings?: string[];
}

/** The id of a local source, from its format and content hash. */
export function readableDocumentId(format: ReadableFormat, hash: string): string {
  return deriveDocumentIdOfText(`quillmere:readable-document:${format}:${hash}`);
}

/** Section, block and cue ids of articles and subtitles. */
export function readableId(text: string): string {
  return deriveDocumentIdOfText(`quillmere:readable:${text}`);
}

/** Section and block ids of EPUB books. */
export function epubId(text: string): string {
  return deriveDocumentIdOfText(`quillmere:epub:${text}`);
}

/** The key text by which locators are compared and looked up. */
export function locatorKey(locator: unknown): string {
  if (typeof locator !== 'object' || locator === null) return 'unknown';
  const value = locator as Record<string, unknown>;
  switch (value.kind) {
    case 'text-range':
      return `text:${String(value.sectionId)}:${String(value.start)}:${String(value.end)}`;
    case 'subtitle-cue':
      return `cue:${String(value.cueId)}:${String(value.startMs)}:${String(value.endMs)}`;
    case 'epub-spine':
      return `epub:${String(value.spineHref)}:${String(value.blockIndex)}`;
    default:
      return 'unknown';
  }
}

/** Every block of the document, section by section. */
export function readableBlocks(document: ReadableDocument): ReadableBlock[] {
  return document.sections.flatMap((section) => section.blocks);
}

function clockTime(ms: number): string {
  const totalSeconds = Math.floor(ms / 1000);
  return `${Math.floor(totalSeconds / 60)}:${String(totalSeconds % 60).padStart(2, '0')}`;
}

/** The position label shown beside a block. */
export function blockLabel(block: ReadableBlock): string {
  const locator = block.locator;
  if (locator.kind === 'subtitle-cue') return `${clockTime(locator.startMs)}\u2013${clockTime(locator.endMs)}`;
  if (locator.kind === 'epub-spine') return `書內第 ${locator.blockIndex + 1} 段`;
  return `第 ${block.readingOrder + 1} 段`;
}
