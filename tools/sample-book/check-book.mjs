// The checks a freshly typeset sample book must pass before it replaces the committed one:
// its length, title, opening pages, figure captions, and an outline the reader can use as the
// book's sections (chapter-level roots, the first on page 0, none that swallows the book,
// none that would be dropped as production debris or front and back matter).
import { BOOK } from './book.mjs';
import { pageText, readOutline, readTitle } from './inspect-pdf.mjs';

export const PAGE_COUNT_RANGE = { min: 28, max: 32 };

const DEBRIS_TITLE = /(?:^|[_\s-])blank(?:p)?(?:[_\s-]|$)|(?:^|[_\s-])(?:front|back)(?:[_\s-]|$)|\b(?:cover|interior)[_-]?v?\d*\b|[_][a-z0-9()_-]+/i;
const CHAPTER_LIKE_TITLE = /^(?:chapter|chap\.|ch\.|\d+\s*[.:)]?\s)/i;
const MATTER_TITLE = /^(?:(?:front|back)\s+(?:cover|matter)|cover(?:\s+page)?|(?:half\s+)?title\s+page|copyright.*|dedication|forewords?\b.*|prefaces?\b.*|acknowledge?ments?\b.*|(?:table\s+of\s+)?contents|(?:list\s+of\s+)?contributors|about\s+the\s+.*|list\s+of\s+.*|abbreviations.*|(?:author|subject|name)?\s*index(?:es)?|glossary\b.*)$/i;

function outlineProblems(outline, pageCount) {
  const problems = [];
  const unresolved = outline.filter((entry) => entry.pageIndex === null || entry.pageIndex < 0 || entry.pageIndex >= pageCount);
  if (unresolved.length > 0) problems.push(`outline entries without a page: ${unresolved.map((e) => e.title).join(', ')}`);
  const roots = outline
    .map((entry, position) => ({ ...entry, position }))
    .filter((entry) => entry.depth === 0);
  if (roots.length < 3) return [...problems, `the outline has ${roots.length} top-level entries; the chapter's sections need at least 3`];
  const chapterTitle = `${BOOK.chapterNumber} ${BOOK.chapterTitle}`;
  if (roots[0].title !== chapterTitle) problems.push(`the first top-level entry is "${roots[0].title}", not "${chapterTitle}"`);
  if (roots[0].pageIndex !== 0) problems.push(`the first top-level entry "${roots[0].title}" starts on page index ${roots[0].pageIndex}, not 0`);
  const spans = roots.map((root, index) => {
    const next = roots[index + 1];
    const last = next ? Math.max(root.pageIndex, next.pageIndex - 1) : pageCount - 1;
    const childCount = outline.slice(root.position + 1, next ? next.position : outline.length).filter((e) => e.depth === 1).length;
    return { ...root, pages: last - root.pageIndex + 1, childCount };
  });
  const firstSubstantial = spans.findIndex((root) => root.pages / pageCount > 0.03);
  for (const [index, root] of spans.entries()) {
    const normalised = root.title.replace(/^\d+\s*[.:)]?\s+/, '').replace(/[\s.:,;–—-]+$/, '').trim();
    if (DEBRIS_TITLE.test(root.title)) problems.push(`top-level entry "${root.title}" reads as production debris`);
    if (MATTER_TITLE.test(normalised)) problems.push(`top-level entry "${root.title}" reads as front or back matter`);
    if (firstSubstantial > 0 && index < firstSubstantial && root.childCount === 0 && !CHAPTER_LIKE_TITLE.test(root.title)) {
      problems.push(`top-level entry "${root.title}" is too short to survive front-matter pruning`);
    }
  }
  const longest = Math.max(...spans.map((root) => root.pages));
  const singlePage = spans.filter((root) => root.pages === 1).length;
  if (spans.length <= 5 && longest / pageCount >= 0.8 && singlePage >= spans.length - 2) {
    problems.push('one top-level entry holds nearly the whole book');
  }
  return problems;
}

async function pageProblems(document) {
  const problems = [];
  for (const { pageIndex, startsWith, contains } of BOOK.openingPages) {
    const text = (await pageText(document, pageIndex)).replace(/\s+/g, ' ').trim();
    if (!text.startsWith(startsWith)) problems.push(`page ${pageIndex} begins "${text.slice(0, 40)}", not "${startsWith}"`);
    for (const phrase of contains) {
      if (!text.includes(phrase)) problems.push(`page ${pageIndex} lacks "${phrase}"`);
    }
  }
  const captionLabels = new Set();
  for (let index = 0; index < document.numPages; index += 1) {
    for (const line of (await pageText(document, index)).split('\n')) {
      const label = /^\s*((?:Figure|Table) \d+\.\d+)\s/.exec(line);
      if (label) captionLabels.add(label[1]);
    }
  }
  return { problems, captionLabels };
}

/**
 * @param {import('pdfjs-dist').PDFDocumentProxy} document
 * @param {{figures: number, tables: number}} floats how many figures and tables the chapter has
 * @returns {Promise<string[]>} what is wrong; empty when the book passes
 */
export async function checkSampleBook(document, floats) {
  const problems = [];
  const pageCount = document.numPages;
  if (pageCount < PAGE_COUNT_RANGE.min || pageCount > PAGE_COUNT_RANGE.max) {
    problems.push(`${pageCount} pages; the sample should have ${PAGE_COUNT_RANGE.min} to ${PAGE_COUNT_RANGE.max}`);
  }
  const title = await readTitle(document);
  if (title !== BOOK.documentTitle) problems.push(`document title is "${title}", not "${BOOK.documentTitle}"`);
  problems.push(...outlineProblems(await readOutline(document), pageCount));
  const pages = await pageProblems(document);
  problems.push(...pages.problems);
  const expected = [
    ...Array.from({ length: floats.figures }, (_, i) => `Figure ${BOOK.chapterNumber}.${i + 1}`),
    ...Array.from({ length: floats.tables }, (_, i) => `Table ${BOOK.chapterNumber}.${i + 1}`),
  ];
  const missing = expected.filter((label) => !pages.captionLabels.has(label));
  if (missing.length > 0) problems.push(`captions that do not begin a text line: ${missing.join(', ')}`);
  return problems;
}
