import { hasPdfHeader } from '../../pdf';

/**
 * The built-in sample book: chapter 1 of OpenStax "Psychology 2e" (CC BY 4.0), served with the
 * front end's static files. The file is typeset by tools/sample-book/build.mjs; rebuilding it
 * changes its content hash, which must then be copied here.
 */
export const SAMPLE_BOOK_PATH = '/samples/openstax-psychology-ch1.pdf';
export const SAMPLE_BOOK_PREVIEW_PATH = '/previews/openstax-psychology-ch1-preview.webp';

/** SHA-256 of the committed sample file; the sample is recognised by this content hash. */
export const SAMPLE_BOOK_CONTENT_HASH = '65a3371733c70aad2dcecfd66faebc14c0d44d788f37469a28b74b1b9143cdbf';

export const SAMPLE_BOOK_FILE_NAME = 'OpenStax Psychology - Chapter 1.pdf';
export const SAMPLE_BOOK_COVER_TITLE = 'Psychology';
export const SAMPLE_BOOK_DISPLAY_TITLE = 'Psychology, Chapter 1';
export const SAMPLE_BOOK_LICENCE_LINE = 'OpenStax，CC BY 4.0';

export type SampleBookErrorCode = 'sample-book-request-failed' | 'sample-book-not-pdf';

export class SampleBookRequestError extends Error {
  override readonly name = 'SampleBookRequestError';

  constructor(
    readonly code: SampleBookErrorCode,
    /** The response status; for a body that is not a PDF, the (successful) status it came with. */
    readonly status: number,
  ) {
    super(code === 'sample-book-not-pdf' ? 'sample book request failed: not a PDF' : `sample book request failed: ${status}`);
  }
}

export interface FetchSampleBookOptions {
  /** The page's address; the sample is fetched from its origin. Defaults to the current page. */
  pageUrl?: string;
  fetcher?: typeof fetch;
  signal?: AbortSignal;
}

/**
 * Fetches the sample book from the page's own origin as a PDF file. A status other than success
 * fails with "sample book request failed: {status}". A successful answer whose body is not a PDF
 * also fails: a static server that answers unknown paths with the entry page would otherwise
 * hand the reader an HTML page named as the sample.
 */
export async function fetchSampleBook(options: FetchSampleBookOptions = {}): Promise<File> {
  const fetcher = options.fetcher ?? globalThis.fetch.bind(globalThis);
  const pageUrl = options.pageUrl ?? globalThis.location.href;
  const url = new URL(SAMPLE_BOOK_PATH, pageUrl);
  const response = await fetcher(url.href, { signal: options.signal });
  if (!response.ok) {
    await response.body?.cancel();
    throw new SampleBookRequestError('sample-book-request-failed', response.status);
  }
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (!hasPdfHeader(bytes)) throw new SampleBookRequestError('sample-book-not-pdf', response.status);
  return new File([bytes], SAMPLE_BOOK_FILE_NAME, { type: 'application/pdf' });
}
