import { Readability } from '@mozilla/readability';
import type { ArticleCapture } from '../../api';
import { isAcceptedArticleAddress, isStoredTime, validateReadableDocument } from '../store/documentValidation';
import type { ReadableDocument } from '../store/readableDocument';
import { createArticleDocument } from './articleDocument';
import { extractorPage } from './articlePage';
import { ReadableSourceError } from './readableSourceError';

export const capturedHtmlLimit = 2_000_000;
export const capturedElementLimit = 20_000;
export const capturedMediaWarning = '此閱讀版整理文章文字；圖表與影音請開啟原始網頁核對。';

const spacedElements = ['h1', 'h2', 'h3', 'h4', 'p', 'li', 'blockquote', 'pre', 'div', 'section'];

/**
 * Readability's own threshold: an article shorter than this makes it look again with looser
 * rules, and when every try is short it keeps the longest, so a short article still comes through.
 */
export const articleCharThreshold = 500;

function mediaType(contentType: string, type: string): boolean {
  const lower = contentType.toLowerCase();
  return lower === type || lower.startsWith(`${type};`);
}

/**
 * Parses markup into an inert document: nothing in it runs, loads or is fetched. Never
 * `innerHTML` on a live element, which loads images and runs their handlers.
 */
function inertDocument(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

/** The article text of Readability's content markup: blocks apart by a blank line, `br` as a line break. */
function articleText(contentHtml: string): string {
  const body = inertDocument(contentHtml).body;
  const owner = body.ownerDocument;
  for (const br of Array.from(body.querySelectorAll('br'))) br.replaceWith(owner.createTextNode('\n'));
  for (const element of Array.from(body.querySelectorAll(spacedElements.join(',')))) {
    element.prepend(owner.createTextNode('\n\n'));
    element.append(owner.createTextNode('\n\n'));
  }
  return (body.textContent ?? '').replace(/\n{3,}/g, '\n\n').trim();
}

function invalidCapture(): ReadableSourceError {
  return new ReadableSourceError('article-source-invalid', '文章來源資料無效。');
}

/** An "article-text" document of a page captured by the translation service. */
export function createCapturedArticleDocument(capture: ArticleCapture): ReadableDocument {
  let address: URL;
  try {
    address = new URL(capture.url);
  } catch {
    throw invalidCapture();
  }
  if (!isAcceptedArticleAddress(capture.url) || !isStoredTime(capture.capturedAt)) throw invalidCapture();
  if (capture.html.length > capturedHtmlLimit) {
    throw new ReadableSourceError('article-too-large', '文章超過大小上限，請改貼需要閱讀的段落。');
  }
  let article: ReadableDocument;
  let hadMedia = false;
  if (mediaType(capture.contentType, 'text/plain')) {
    article = createArticleDocument({ text: capture.html, title: address.hostname });
  } else if (mediaType(capture.contentType, 'text/html')) {
    const extractor = extractorPage(inertDocument(capture.html));
    const { page } = extractor;
    hadMedia = extractor.hadMedia;
    if (page.getElementsByTagName('*').length > capturedElementLimit) {
      throw new ReadableSourceError('article-too-complex', '文章結構過大，請改貼需要閱讀的段落。');
    }
    const extracted = new Readability(page, { maxElemsToParse: capturedElementLimit, charThreshold: articleCharThreshold, disableJSONLD: true }).parse();
    const text = extracted?.content ? articleText(extracted.content) : '';
    if (!text) throw new ReadableSourceError('article-unreadable', '無法辨識文章正文，請開啟來源後貼上原文。');
    article = createArticleDocument({ text, title: extracted?.title || address.hostname });
  } else {
    throw new ReadableSourceError('article-not-text', '來源不是文章文字。');
  }
  return validateReadableDocument({
    ...article,
    sourceLocator: { kind: 'url', url: address.href, capturedAt: capture.capturedAt },
    ...(hadMedia ? { warnings: [capturedMediaWarning] } : {}),
  });
}
