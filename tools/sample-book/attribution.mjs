// Writes web/public/samples/ATTRIBUTION.md from the book's description and the printed outline.
import { BOOK } from './book.mjs';

/**
 * @param {{pageCount: number, outline: {title: string, depth: number, pageIndex: number}[]}} printed
 */
export function writeAttribution({ pageCount, outline }) {
  const outlineLines = outline.map(
    ({ title, depth, pageIndex }) => `${'  '.repeat(depth)}- ${title} — page ${pageIndex + 1} (index ${pageIndex})`,
  );
  return `# The built-in sample book

\`openstax-psychology-ch1.pdf\` is chapter 1, "${BOOK.chapterTitle}", of the textbook *${BOOK.bookTitle}*, typeset
as a ${pageCount}-page PDF excerpt. Its preview image, \`../previews/openstax-psychology-ch1-preview.webp\`, is its
first page.

## Attribution

"${BOOK.bookTitle}" by Rose M. Spielman, William J. Jenkins and Marilyn D. Lovett, OpenStax, licensed CC BY 4.0;
access for free at openstax.org.

## Source

The CNXML modules of the chapter (m82161 Introduction, m82162 What Is Psychology?, m82163 History of Psychology,
m82164 Contemporary Psychology, m82165 Careers in Psychology) and their 18 images, as published in the public
repository openstax/osbooks-psychology at commit ${BOOK.sourceCommit}, when the book was licensed under the
Creative Commons Attribution 4.0 International License.

## Licence

Creative Commons Attribution 4.0 International (CC BY 4.0): https://creativecommons.org/licenses/by/4.0/.
The excerpt is shared under the same licence. The same attribution is printed at the end of its last page and
recorded in the PDF's metadata (author and subject).

## Pages kept

All ${pageCount} pages of the excerpt hold the whole of chapter 1: the chapter opener (page 1), sections 1.1 to 1.4,
and the chapter's key terms, summary, review questions, critical thinking questions and personal application
questions. Page 1 is the opener, page 2 begins section 1.1 "What Is Psychology?", and page 3 holds its part
"Why Study Psychology?" (the value of an education in psychology).

## Rebuilt outline

The outline (bookmarks) is built from the typeset headings: one top-level entry per part of the chapter, the
first on the first page, and the subsections beneath. Page numbers count from 1; the index is the 0-based page
index the reader uses.

${outlineLines.join('\n')}

## What was changed

- The chapter was typeset into this PDF excerpt by the Quillmere project from the book's CNXML source with its
  own stylesheet (US letter, single column); the layout, fonts and page breaks are this project's, not
  OpenStax's.
- The outline was rebuilt from the sections as above.
- Figures and the table are numbered chapter-wide (Figure 1.1 to Figure 1.18, Table 1.1), and references to them
  in the text use those numbers.
- The end-of-section material (summaries, review, critical thinking and personal application questions) is
  gathered at the end of the chapter, with the questions numbered in one sequence; the glossary entries of the
  sections are listed together as the chapter's key terms.
- Left out: the chapter's reference list and the answers to the questions.
- Headings follow one title case: those set in capitals in the source ("WHY STUDY PSYCHOLOGY?", "WOMEN IN
  PSYCHOLOGY") and "Multicultural And Cross-Cultural Psychology" were adjusted.
- Images were scaled to the page and re-encoded as JPEG where that made them smaller.

The excerpt is rebuilt with \`node tools/sample-book/build.mjs\`.
`;
}
