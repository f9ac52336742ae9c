import { describe, expect, it } from 'vitest';
import { createArticleDocument } from '../importers/articleDocument';
import type { ReadableDocument } from '../store/readableDocument';
import { libraryDate, libraryKind, libraryKindLabel } from './libraryEntry';

const pasted = createArticleDocument({ title: '記憶', text: '第一段。' });
const documents: [string, ReadableDocument, string, string][] = [
  ['pasted text', pasted, 'pasted', '文章 · 已保存在此裝置'],
  ['a web article', { ...pasted, sourceLocator: { kind: 'url', url: 'https://example.org/a', capturedAt: '2026-12-01T08:00:00.000Z' } }, 'web-article', '文章 · 已保存在此裝置'],
  ['a subtitle file', { ...pasted, format: 'subtitle', sourceLocator: { kind: 'file', name: 'talk.srt' } }, 'subtitle', '字幕 · 已保存在此裝置'],
  ['an EPUB book', { ...pasted, format: 'epub', sourceLocator: { kind: 'file', name: 'walk.epub' } }, 'epub', 'EPUB · 已保存在此裝置'],
];

describe('a library entry', () => {
  it.each(documents)('of %s has its own mark and the kind the library names', (_, document, kind, label) => {
    expect(libraryKind(document)).toBe(kind);
    expect(libraryKindLabel(document)).toBe(label);
  });

  const today = new Date(2026, 11, 14, 9);
  it.each([
    ['today', new Date(2026, 11, 14, 8), '12月14日'],
    ['earlier this year', new Date(2026, 0, 3, 23), '1月3日'],
    ['in an earlier year', new Date(2025, 2, 2, 12), '2025年3月2日'],
  ])('written %s gives its day, with the year only when it is not this one', (_, written, shown) => {
    expect(libraryDate(written.toISOString(), today)).toBe(shown);
  });
});
