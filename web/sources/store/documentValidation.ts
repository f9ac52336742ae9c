import { hashText, isRecord, time } from '../../store';
import {
  locatorKey,
  readableDocumentId,
  readableFormats,
  type ReadableBlock,
  type ReadableDocument,
  type ReadableFormat,
  type ReadableLocator,
} from './readableDocument';
import { ReadableStorageError, type ReadableStorageErrorCode } from './readableStorageError';

/**
 * The checks every readable document passes before it is written and every time it is read
 * back. The first failing rule decides the error.
 */

export const textSourceByteLimit = 4_194_304;
export const epubSourceTextByteLimit = 41_943_040;

const storedTime = time();
const lowerHex64 = /^[0-9a-f]{64}$/;
const nonAscii = /[^\x00-\x7f]/;
const tableStart = /^<table[\s>]/i;
const dangerousTag = /<\/?\s*(?:script|style|iframe|object|embed)(?![\w:-])/i;
const tagPattern = /<[^>]*>/g;
const attributePattern = /\s([^\s"'<>/=]+)(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?/g;
const addressAttributes = new Set(['href', 'src', 'srcset', 'background', 'action', 'formaction', 'poster']);
const imageDataUrl = /^data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/]*={0,2}$/;

export function isBlank(value: unknown): boolean {
  return typeof value !== 'string' || value.trim().length === 0;
}

/** A strict ISO 8601 date-time with a zone, checked the same way on every engine. */
export function isStoredTime(value: unknown): value is string {
  return typeof value === 'string' && storedTime.safeParse(value).success;
}

/**
 * Whether a text takes more than `limit` bytes in UTF-8. A UTF-16 unit takes one to three bytes,
 * so a text whose length bounds it either way is decided without counting.
 */
export function exceedsUtf8Length(text: string, limit: number): boolean {
  if (text.length > limit) return true;
  return 3 * text.length > limit && utf8Length(text) > limit;
}

/** The UTF-8 length of a text, counted without encoding it (a lone surrogate counts as U+FFFD). */
export function utf8Length(text: string): number {
  if (!nonAscii.test(text)) return text.length;
  let bytes = text.length;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) continue;
    if (unit < 0x800) bytes += 1;
    else if (unit >= 0xd800 && unit <= 0xdbff && index + 1 < text.length && (text.charCodeAt(index + 1) & 0xfc00) === 0xdc00) {
      bytes += 2;
      index += 1;
    } else bytes += 2;
  }
  return bytes;
}

function refuse(code: ReadableStorageErrorCode, message: string): never {
  throw new ReadableStorageError(code, message);
}

/** The address of a captured article as the store accepts it: https, no user name or password. */
export function isAcceptedArticleAddress(value: unknown): boolean {
  if (isBlank(value)) return false;
  let address: URL;
  try {
    address = new URL(value as string);
  } catch {
    return false;
  }
  return address.protocol === 'https:' && address.username === '' && address.password === '';
}

/** True when the markup's tags hold an active element or an attribute that runs code or loads. */
export function hasUnsafeTableMarkup(markup: string): boolean {
  if (dangerousTag.test(markup)) return true;
  for (const [tag] of markup.matchAll(tagPattern)) {
    if (tag.startsWith('<!') || tag.startsWith('<?') || tag.startsWith('</')) continue;
    for (const [, name] of tag.matchAll(attributePattern)) {
      const local = name.toLowerCase().split(':').pop() ?? '';
      if (local.startsWith('on') || addressAttributes.has(local)) return true;
    }
  }
  return false;
}

/** A spine path that stays inside the archive: relative, with no ".." segment. */
export function isContainedSpinePath(value: unknown): boolean {
  if (isBlank(value)) return false;
  const path = value as string;
  return !path.startsWith('/') && !path.split('/').includes('..');
}

function isWholeNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

/** The blocks of a document by locator key, for locator lookups. */
export function blocksByLocator(document: ReadableDocument): Map<string, ReadableBlock> {
  const blocks = new Map<string, ReadableBlock>();
  for (const section of document.sections) {
    for (const block of section.blocks) blocks.set(locatorKey(block.locator), block);
  }
  return blocks;
}

/**
 * Checks that a locator can point into the document and (unless `blocks` is null) names one of
 * its blocks. Failures are "locator-mismatch".
 */
export function checkLocator(
  document: ReadableDocument,
  locator: unknown,
  blocks: ReadonlyMap<string, ReadableBlock> | null = blocksByLocator(document),
): asserts locator is ReadableLocator {
  const mismatch: (message: string) => never = (message) => refuse('locator-mismatch', message);
  if (!isRecord(locator)) mismatch('來源定位資料無效。');
  const known = () => !blocks || blocks.has(locatorKey(locator));
  switch (locator.kind) {
    case 'text-range': {
      if (document.format !== 'article-text') mismatch('文字定位不能套用在這份來源。');
      const { start, end } = locator;
      const valid =
        !isBlank(locator.sectionId) &&
        isWholeNumber(start) &&
        isWholeNumber(end) &&
        start < end &&
        end <= document.sourceText.length;
      if (!valid || !known()) mismatch('文字來源定位不屬於這份來源。');
      return;
    }
    case 'subtitle-cue': {
      if (document.format !== 'subtitle') mismatch('字幕定位不能套用在文章來源。');
      const { startMs, endMs } = locator;
      const valid = !isBlank(locator.cueId) && isWholeNumber(startMs) && isWholeNumber(endMs) && startMs <= endMs;
      if (!valid || !known()) mismatch('字幕區塊定位不屬於這份來源。');
      return;
    }
    case 'epub-spine': {
      if (document.format !== 'epub') mismatch('EPUB 定位不能套用在文字或字幕來源。');
      if (!isContainedSpinePath(locator.spineHref) || !isWholeNumber(locator.blockIndex) || !known()) {
        mismatch('EPUB spine 定位不屬於這份來源。');
      }
      return;
    }
    default:
      mismatch('不支援的來源定位類型。');
  }
}

function checkHeader(value: Record<string, unknown>): ReadableFormat {
  const format = value.format;
  if (!readableFormats.includes(format as ReadableFormat)) refuse('invalid-record', '來源文件格式不受支援。');
  const hash = value.hash;
  if (typeof hash !== 'string' || !lowerHex64.test(hash) || readableDocumentId(format as ReadableFormat, hash) !== value.id) {
    refuse('hash-mismatch', '來源文件識別與 hash 不一致。');
  }
  if (isBlank(value.title) || isBlank(value.sourceText)) refuse('invalid-record', '來源文件缺少標題或原文。');
  const source = value.sourceLocator;
  if (!isRecord(source) || isBlank(source.kind)) refuse('invalid-record', '來源文件缺少來源標記。');
  if (source.kind === 'file' && isBlank(source.name)) refuse('invalid-record', '來源檔案名稱無效。');
  const limit = format === 'epub' ? epubSourceTextByteLimit : textSourceByteLimit;
  if (exceedsUtf8Length(value.sourceText as string, limit)) refuse('invalid-record', '來源文件超過大小上限。');
  if (format !== 'epub' && hashText(value.sourceText as string) !== hash) {
    refuse('hash-mismatch', '來源原文已與文件 hash 不一致。');
  }
  return format as ReadableFormat;
}

function checkEpubBlock(block: Record<string, unknown>, sectionSpine: unknown): void {
  const locator = block.locator as Record<string, unknown>;
  const kinds = ['paragraph', 'heading', 'source-table', 'image'];
  if (!kinds.includes(block.kind as string) || locator.blockIndex !== block.readingOrder || locator.spineHref !== sectionSpine) {
    refuse('invalid-record', 'EPUB 區塊順序或定位不一致。');
  }
  if (block.kind === 'source-table') {
    if (isBlank(block.sourceHtml) || !tableStart.test(block.sourceHtml as string)) {
      refuse('invalid-record', 'EPUB 表格缺少原始表格標記。');
    }
  } else if (block.sourceHtml !== undefined) {
    refuse('invalid-record', '只有 EPUB 表格區塊可以保存原始標記。');
  }
  if (typeof block.sourceHtml === 'string' && hasUnsafeTableMarkup(block.sourceHtml)) {
    refuse('invalid-record', 'EPUB 表格標記含有不安全內容。');
  }
  if (block.kind === 'image' && block.imageDataUrl !== undefined) {
    if (typeof block.imageDataUrl !== 'string' || !imageDataUrl.test(block.imageDataUrl)) {
      refuse('invalid-record', 'EPUB 圖片資料格式不受支援。');
    }
  }
}

function checkBlocks(document: ReadableDocument): void {
  const sectionIds = new Set<string>();
  const blockIds = new Set<string>();
  const blocks = new Map<string, ReadableBlock>();
  for (const section of document.sections as unknown[]) {
    if (!isRecord(section) || isBlank(section.sectionId) || sectionIds.has(section.sectionId as string) || !Array.isArray(section.blocks)) {
      refuse('invalid-record', '來源章節資料無效。');
    }
    sectionIds.add(section.sectionId as string);
    const firstLocator = (section.blocks[0] as { locator?: { spineHref?: unknown } } | undefined)?.locator;
    for (const candidate of section.blocks as unknown[]) {
      if (!isRecord(candidate) || isBlank(candidate.blockId) || blockIds.has(candidate.blockId as string) || isBlank(candidate.text)) {
        refuse('invalid-record', '來源段落資料無效。');
      }
      blockIds.add(candidate.blockId as string);
      if (!isWholeNumber(candidate.readingOrder)) refuse('invalid-record', '來源段落順序無效。');
      const key = locatorKey(candidate.locator);
      if (blocks.has(key)) refuse('invalid-record', '來源定位不得重複。');
      checkLocator(document, candidate.locator, null);
      const block = candidate as unknown as ReadableBlock;
      blocks.set(key, block);
      const locator = block.locator;
      if (locator.kind === 'text-range') {
        const exact =
          block.kind === 'paragraph' &&
          locator.sectionId === section.sectionId &&
          document.sourceText.slice(locator.start, locator.end) === block.text;
        if (!exact) refuse('locator-mismatch', '文字段落定位與原文不一致。');
      } else if (locator.kind === 'subtitle-cue') {
        if (block.kind !== 'subtitle') refuse('invalid-record', '來源格式與字幕段落不一致。');
      } else {
        checkEpubBlock(candidate, firstLocator?.spineHref);
      }
    }
  }
}

function checkSourceLocator(document: ReadableDocument): void {
  const source = document.sourceLocator as unknown as Record<string, unknown>;
  if (document.format === 'article-text') {
    const valid =
      source.kind === 'pasted' ||
      (source.kind === 'url' && isAcceptedArticleAddress(source.url) && isStoredTime(source.capturedAt));
    if (!valid) refuse('invalid-record', '文章來源標記不正確。');
  } else if (source.kind !== 'file') {
    refuse('invalid-record', document.format === 'subtitle' ? '字幕檔案的來源標記不正確。' : 'EPUB 檔案的來源標記不正確。');
  }
}

/** Validates a document as the store writes and reads it; throws `ReadableStorageError`. */
export function validateReadableDocument(value: unknown): ReadableDocument {
  if (!isRecord(value)) refuse('invalid-record', '來源文件資料無效。');
  checkHeader(value);
  const document = value as unknown as ReadableDocument;
  if (!Array.isArray(document.sections) || document.sections.length === 0) {
    refuse('invalid-record', '來源文件缺少可讀章節。');
  }
  checkBlocks(document);
  checkSourceLocator(document);
  return document;
}
