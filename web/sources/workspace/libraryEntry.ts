import type { ReadableDocument } from '../store/readableDocument';

/** What a library entry is, for its mark: a subtitle file, an EPUB book, a web article or pasted text. */
export type LibraryKind = 'subtitle' | 'epub' | 'web-article' | 'pasted';

export function libraryKind(document: ReadableDocument): LibraryKind {
  if (document.format === 'subtitle') return 'subtitle';
  if (document.format === 'epub') return 'epub';
  return document.sourceLocator.kind === 'url' ? 'web-article' : 'pasted';
}

/** The kind shown under a library entry's title. */
export function libraryKindLabel(document: ReadableDocument): string {
  const kind = document.format === 'subtitle' ? '字幕' : document.format === 'epub' ? 'EPUB' : '文章';
  return `${kind} · 已保存在此裝置`;
}

let thisYearFormat: Intl.DateTimeFormat | undefined;
let otherYearFormat: Intl.DateTimeFormat | undefined;

/**
 * The day a library entry was last written (saved, or read on), as the shelf writes dates: month
 * and day, with the year only when it is not this one.
 */
export function libraryDate(updatedAt: string, today: Date): string {
  const day = new Date(updatedAt);
  if (day.getFullYear() === today.getFullYear()) {
    thisYearFormat ??= new Intl.DateTimeFormat('zh-TW', { month: 'long', day: 'numeric' });
    return thisYearFormat.format(day);
  }
  otherYearFormat ??= new Intl.DateTimeFormat('zh-TW', { year: 'numeric', month: 'long', day: 'numeric' });
  return otherYearFormat.format(day);
}
