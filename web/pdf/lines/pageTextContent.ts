/**
 * One text extraction per page of an open book: the contents reader, the page analysis and the
 * views share the text content pdf.js gave for a page. The most recently read pages are kept
 * (pdf.js keeps one page object per page of an open document, which is the key); a failed
 * extraction is not kept, so the next reader asks again.
 */

import { RecentlyUsed } from './recentlyUsed';

export interface TextContentSource<T> {
  getTextContent(): Promise<T>;
}

export const keptTextContents = 32;

const kept = new RecentlyUsed<object, Promise<unknown>>(keptTextContents);

export function pageTextContent<T>(page: TextContentSource<T>): Promise<T> {
  const known = kept.get(page) as Promise<T> | undefined;
  if (known) return known;
  const reading = page.getTextContent();
  kept.set(page, reading);
  reading.catch(() => {
    if (kept.peek(page) === reading) kept.delete(page);
  });
  return reading;
}

/**
 * How many pages past the one being read a reader of consecutive pages asks for text: enough that
 * pdf.js's worker still has a page queued while this thread reads one, so it never waits on it.
 */
export const textReadAhead = 3;

/**
 * How many pages past the one being read a reader of consecutive pages asks pdf.js for the page
 * itself. pdf.js's worker answers in the order it was asked, after the texts queued before, so a
 * page asked for only when its text is wanted comes back once the worker has run out of text to
 * extract, and the worker then waits on this thread for the next request. Asked further ahead,
 * the page is at hand by the time its text is asked for.
 */
export const pageReadAhead = 2 * textReadAhead;

/** A document whose pages have text (pdf.js's document proxy is one). */
export interface TextContentDocument<P extends TextContentSource<unknown>> {
  getPage(pageNumber: number): Promise<P>;
}

/**
 * Asks for the text of one page (0-based) ahead of its reader, through the shared cache, so that
 * in the web view pdf.js's worker extracts it while this thread is busy with another page.
 * Nothing is asked once `signal` is aborted, nor once it is aborted while the page opens. A page
 * that cannot be opened or extracted is not reported here: its reader meets the failure when its
 * turn comes (a failed extraction has left the cache by then, so it is asked for again).
 */
export function askPageTextAhead<P extends TextContentSource<unknown>>(
  document: TextContentDocument<P>,
  pageIndex: number,
  signal?: AbortSignal,
): void {
  if (signal?.aborted) return;
  document.getPage(pageIndex + 1).then(
    (page) => {
      if (!signal?.aborted) pageTextContent(page);
    },
    () => undefined,
  );
}

/** Asks pdf.js for one page (0-based) ahead of its text; see `pageReadAhead`. A page that cannot be opened fails its reader later. */
export function askPageAhead(document: { getPage(pageNumber: number): Promise<unknown> }, pageIndex: number, signal?: AbortSignal): void {
  if (!signal?.aborted) document.getPage(pageIndex + 1).catch(() => undefined);
}

/**
 * Reads pages first..last (0-based, inclusive) one after another with `read`, and asks for the
 * text of the next `textReadAhead` pages, and for the pages up to `pageReadAhead` ahead, before
 * each page is read: in the web view pdf.js's worker then extracts the next page while this thread
 * reads the current one. The results come in page order; a page that cannot be opened or
 * extracted fails when its turn comes, after the pages before it were read, and nothing past
 * `last` is asked for. Text asked for ahead of a read that
 * failed stays in the shared cache for the next reader.
 */
export async function readPagesInOrder<P extends TextContentSource<unknown>, T>(
  document: TextContentDocument<P>,
  first: number,
  last: number,
  read: (page: P, pageIndex: number) => T | Promise<T>,
): Promise<T[]> {
  const asked = new Map<number, Promise<P>>();
  const ask = (pageIndex: number) => {
    if (pageIndex > last || asked.has(pageIndex)) return;
    const opening = document.getPage(pageIndex + 1).then((page) => {
      pageTextContent(page);
      return page;
    });
    // Its failure is reported when the page's turn comes.
    opening.catch(() => undefined);
    asked.set(pageIndex, opening);
  };
  const results: T[] = [];
  for (let pageIndex = first; pageIndex <= last; pageIndex += 1) {
    for (let next = pageIndex; next <= pageIndex + textReadAhead; next += 1) ask(next);
    for (let next = pageIndex + textReadAhead + 1; next <= Math.min(last, pageIndex + pageReadAhead); next += 1) askPageAhead(document, next);
    const page = await asked.get(pageIndex)!;
    asked.delete(pageIndex);
    results.push(await read(page, pageIndex));
  }
  return results;
}
