import { describe, expect, it } from 'vitest';
import { hashText } from '../../store';
import { createArticleDocument } from '../importers/articleDocument';
import { createSubtitleDocument } from '../importers/subtitleDocument';
import { checkLocator, exceedsUtf8Length, hasUnsafeTableMarkup, utf8Length, validateReadableDocument } from './documentValidation';
import { readableDocumentId, type ReadableDocument } from './readableDocument';

const article = () => createArticleDocument({ text: 'First paragraph.\n\nSecond paragraph.', title: 'Notes' });
const subtitle = () => createSubtitleDocument({ text: '1\n00:00:01,000 --> 00:00:02,500\nHello\n', fileName: 'a.srt' });

function epub(): ReadableDocument {
  const hash = hashText('book bytes');
  const block = (blockIndex: number, extra: Record<string, unknown> = {}) => ({
    blockId: `b${blockIndex}`,
    kind: 'paragraph',
    text: `Text ${blockIndex}`,
    readingOrder: blockIndex,
    locator: { kind: 'epub-spine', spineHref: 'OEBPS/ch..1.xhtml', blockIndex },
    ...extra,
  });
  return {
    id: readableDocumentId('epub', hash),
    hash,
    format: 'epub',
    title: 'Book',
    sections: [{ sectionId: 's0', title: 'One', depth: 0, ordinal: 0, blocks: [block(0), block(1, { kind: 'source-table', text: '表格', sourceHtml: '<table><tr><td>onload=x</td></tr></table>' })] }],
    sourceLocator: { kind: 'file', name: 'book.epub' },
    sourceText: '[]',
  } as ReadableDocument;
}

type Breaker = (document: Record<string, any>) => unknown;

describe('document validation', () => {
  it.each<[string, () => ReadableDocument, Breaker, string, string]>([
    ['not a record', article, () => 'text', 'invalid-record', '來源文件資料無效。'],
    ['an unknown format', article, (d) => { d.format = 'pdf'; }, 'invalid-record', '來源文件格式不受支援。'],
    ['an upper-case hash', article, (d) => { d.hash = d.hash.toUpperCase(); }, 'hash-mismatch', '來源文件識別與 hash 不一致。'],
    ['an id of another hash', article, (d) => { d.id = readableDocumentId('subtitle', d.hash); }, 'hash-mismatch', '來源文件識別與 hash 不一致。'],
    ['a blank title', article, (d) => { d.title = ' '; }, 'invalid-record', '來源文件缺少標題或原文。'],
    ['no source locator', article, (d) => { delete d.sourceLocator; }, 'invalid-record', '來源文件缺少來源標記。'],
    ['a blank file name', subtitle, (d) => { d.sourceLocator.name = ' '; }, 'invalid-record', '來源檔案名稱無效。'],
    ['changed source text', article, (d) => { d.sourceText += ' '; }, 'hash-mismatch', '來源原文已與文件 hash 不一致。'],
    ['no sections', article, (d) => { d.sections = []; }, 'invalid-record', '來源文件缺少可讀章節。'],
    ['a repeated section id', article, (d) => { d.sections.push({ ...d.sections[0], blocks: [] }); }, 'invalid-record', '來源章節資料無效。'],
    ['a blank block text', article, (d) => { d.sections[0].blocks[0].text = ''; }, 'invalid-record', '來源段落資料無效。'],
    ['a repeated block id', article, (d) => { d.sections[0].blocks[1].blockId = d.sections[0].blocks[0].blockId; }, 'invalid-record', '來源段落資料無效。'],
    ['a fractional reading order', article, (d) => { d.sections[0].blocks[0].readingOrder = 0.5; }, 'invalid-record', '來源段落順序無效。'],
    ['a repeated locator', article, (d) => { d.sections[0].blocks[1].locator = d.sections[0].blocks[0].locator; }, 'invalid-record', '來源定位不得重複。'],
    ['a range past the text', article, (d) => { d.sections[0].blocks[1].locator.end = 999; }, 'locator-mismatch', '文字來源定位不屬於這份來源。'],
    ['a range cutting other text', article, (d) => { d.sections[0].blocks[1].locator.start += 1; }, 'locator-mismatch', '文字段落定位與原文不一致。'],
    ['a heading with a text range', article, (d) => { d.sections[0].blocks[0].kind = 'heading'; }, 'locator-mismatch', '文字段落定位與原文不一致。'],
    ['a cue on a paragraph', subtitle, (d) => { d.sections[0].blocks[0].kind = 'paragraph'; }, 'invalid-record', '來源格式與字幕段落不一致。'],
    ['a cue ending before its start', subtitle, (d) => { d.sections[0].blocks[0].locator.endMs = 999; }, 'locator-mismatch', '字幕區塊定位不屬於這份來源。'],
    ['an unknown locator kind', article, (d) => { d.sections[0].blocks[0].locator = { kind: 'page' }; }, 'locator-mismatch', '不支援的來源定位類型。'],
    ['a block index apart from the order', epub, (d) => { d.sections[0].blocks[1].locator.blockIndex = 5; }, 'invalid-record', 'EPUB 區塊順序或定位不一致。'],
    ['a table without table markup', epub, (d) => { d.sections[0].blocks[1].sourceHtml = '<tablex>'; }, 'invalid-record', 'EPUB 表格缺少原始表格標記。'],
    ['markup on a paragraph', epub, (d) => { d.sections[0].blocks[0].sourceHtml = '<table></table>'; }, 'invalid-record', '只有 EPUB 表格區塊可以保存原始標記。'],
    ['a handler attribute', epub, (d) => { d.sections[0].blocks[1].sourceHtml = '<table><tr onclick="x()"></tr></table>'; }, 'invalid-record', 'EPUB 表格標記含有不安全內容。'],
    ['an svg image', epub, (d) => Object.assign(d.sections[0].blocks[0], { kind: 'image', imageDataUrl: 'data:image/svg+xml;base64,AA==' }), 'invalid-record', 'EPUB 圖片資料格式不受支援。'],
    ['an http article address', article, (d) => { d.sourceLocator = { kind: 'url', url: 'http://a.test/', capturedAt: '2026-01-01T00:00:00Z' }; }, 'invalid-record', '文章來源標記不正確。'],
    ['a capture time that is no date', article, (d) => { d.sourceLocator = { kind: 'url', url: 'https://a.test/', capturedAt: '2026-02-30T00:00:00Z' }; }, 'invalid-record', '文章來源標記不正確。'],
    ['a pasted subtitle', subtitle, (d) => { d.sourceLocator = { kind: 'pasted', label: 'x' }; }, 'invalid-record', '字幕檔案的來源標記不正確。'],
    ['a pasted book', epub, (d) => { d.sourceLocator = { kind: 'pasted', label: 'x' }; }, 'invalid-record', 'EPUB 檔案的來源標記不正確。'],
  ])('refuses %s', (_, make, breakIt, code, message) => {
    const document = structuredClone(make()) as Record<string, any>;
    const replaced = breakIt(document);
    const value = typeof replaced === 'string' ? replaced : document;
    expect(() => validateReadableDocument(value)).toThrow(expect.objectContaining({ name: 'ReadableStorageError', code, message }));
  });

  it('accepts a spine path with ".." inside a name and a cell whose text reads like a handler', () => {
    expect(validateReadableDocument(epub()).sections[0].blocks).toHaveLength(2);
  });

  it.each([
    ['<table><tr><td title="a onload=x">x</td></tr></table>', false],
    ['<table><tr><td>href=x</td></tr></table>', false],
    ['<table background="a.png">', true],
    ['<table><tr><td><img srcset="a.png 2x"/></td></tr></table>', true],
    ['<table><tr><td><a xlink:href="x">x</a></td></tr></table>', true],
    ['<table><tr><td ONLOAD=x>', true],
    ['<table></table><script>', true],
  ])('table markup %s is unsafe: %s', (markup, unsafe) => {
    expect(hasUnsafeTableMarkup(markup)).toBe(unsafe);
  });

  it('checks locators: end at the text length is valid, an empty range is not, ".." segments are refused', () => {
    const document = article();
    const last = document.sections[0].blocks[1].locator;
    expect(last.kind === 'text-range' && last.end).toBe(document.sourceText.length);
    expect(() => checkLocator(document, last)).not.toThrow();
    expect(() => checkLocator(document, { ...last, start: 3, end: 3 })).toThrow('文字來源定位不屬於這份來源。');
    const book = epub();
    expect(() => checkLocator(book, { kind: 'epub-spine', spineHref: 'OEBPS/../x.xhtml', blockIndex: 0 }, null)).toThrow('EPUB spine 定位不屬於這份來源。');
    expect(() => checkLocator(book, { kind: 'epub-spine', spineHref: '/x.xhtml', blockIndex: 0 }, null)).toThrow('EPUB spine 定位不屬於這份來源。');
    expect(() => checkLocator(document, { kind: 'epub-spine', spineHref: 'x', blockIndex: 0 })).toThrow('EPUB 定位不能套用在文字或字幕來源。');
  });
});

describe('utf8Length', () => {
  it.each(['', 'ascii', 'é', '中文', '😀', '\uD800', 'a\uDC00b', '\uD83D'])('counts %j as the encoder does', (text) => {
    expect(utf8Length(text)).toBe(new TextEncoder().encode(text).length);
  });
});

describe('exceedsUtf8Length', () => {
  it.each([
    ['ascii at the limit', 'abcd', 4, false],
    ['ascii past the limit', 'abcde', 4, true],
    ['three-byte text within three times its length', '中文', 6, false],
    ['three-byte text past the limit', '中文', 5, true],
    ['mixed text counted exactly', 'a中', 4, false],
    ['mixed text one byte over', 'a中', 3, true],
    ['a surrogate pair takes four bytes', '😀', 4, false],
    ['a lone surrogate takes three bytes', '\uD800', 2, true],
  ])('%s', (_, text, limit, expected) => {
    expect(exceedsUtf8Length(text, limit)).toBe(expected);
    expect(exceedsUtf8Length(text, limit)).toBe(new TextEncoder().encode(text).length > limit);
  });
});
