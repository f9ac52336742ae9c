// The text content of the last six pages drawn per document, so zooming or resizing does not ask
// the PDF library again.

export const TEXT_CONTENT_PAGES = 6;

const caches = new WeakMap<object, Map<number, Promise<unknown>>>();

/**
 * The page's text content from the cache, else from `load`. A hit becomes the most recent entry;
 * a seventh page evicts the oldest; a failed request is dropped so the next call asks again.
 */
export function cachedTextContent<T>(document: object, pageIndex: number, load: () => Promise<T>): Promise<T> {
  let pages = caches.get(document);
  if (!pages) {
    pages = new Map();
    caches.set(document, pages);
  }
  const cached = pages.get(pageIndex) as Promise<T> | undefined;
  if (cached) {
    pages.delete(pageIndex);
    pages.set(pageIndex, cached);
    return cached;
  }
  const request = load();
  pages.set(pageIndex, request);
  if (pages.size > TEXT_CONTENT_PAGES) pages.delete(pages.keys().next().value as number);
  const kept = pages;
  request.catch(() => {
    if (kept.get(pageIndex) === request) kept.delete(pageIndex);
  });
  return request;
}
