/**
 * One text extraction per page of an open book: the contents reader, the page analysis and the
 * views share the text content pdf.js gave for a page. The most recently read pages are kept
 * (pdf.js keeps one page object per page of an open document, which is the key); a failed
 * extraction is not kept, so the next reader asks again.
 */

export interface TextContentSource<T> {
  getTextContent(): Promise<T>;
}

export const keptTextContents = 32;

const kept = new Map<object, Promise<unknown>>();

export function pageTextContent<T>(page: TextContentSource<T>): Promise<T> {
  const known = kept.get(page) as Promise<T> | undefined;
  if (known) {
    kept.delete(page);
    kept.set(page, known);
    return known;
  }
  const reading = page.getTextContent();
  kept.set(page, reading);
  reading.catch(() => {
    if (kept.get(page) === reading) kept.delete(page);
  });
  for (const oldest of kept.keys()) {
    if (kept.size <= keptTextContents) break;
    kept.delete(oldest);
  }
  return reading;
}
