import { performance } from 'node:perf_hooks';
import { deriveDocumentId } from '../web/store';
import { extractPrintedTocSections } from '../web/pdf/structure/contentsPageSections';
import { extractDocumentOutline } from '../web/pdf/structure/outlineSections';
import { chooseHeadingSections } from '../web/pdf/structure/sectionChoice';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { addDocumentStructure, type OutlineItemSpec } from '../web/pdf/testing/outlineFixtures';
import { buildPdf, type PageSpec } from '../web/pdf/testing/pdfFixtures';
import { buildBookMap } from '../web/translation/bookMap/bookMapBuilder';
import { book } from './pdfAnalysisBench';

const CHAPTER_PAGES = 20;
const CONTENTS_PAGE = 2;

/** The analysis bench's book, with numbered chapter openings and a printed contents page. */
async function structuredBook(pageCount: number): Promise<{ pages: PageSpec[]; chapterStarts: number[] }> {
  const pages = await book(pageCount);
  const chapterStarts: number[] = [];
  for (let start = 0; start < pageCount; start += CHAPTER_PAGES) {
    chapterStarts.push(start);
    const number = chapterStarts.length;
    pages[start] = {
      ...pages[start],
      texts: pages[start].texts.map((text) => (text.text === 'Chapter 3' ? { ...text, text: `Chapter ${number}` } : text)),
    };
  }
  const listed = chapterStarts.filter((start) => start > CONTENTS_PAGE);
  pages[CONTENTS_PAGE] = {
    texts: [
      { text: 'Contents', x: 60, y: 80, size: 16 },
      ...listed.map((start, i) => ({
        text: `Chapter ${chapterStarts.indexOf(start) + 1} ........ ${start + 1}`,
        x: 60,
        y: 120 + i * 18,
      })),
    ],
  };
  return { pages, chapterStarts };
}

function outline(chapterStarts: number[]): OutlineItemSpec[] {
  return chapterStarts.map((start, i) => ({
    title: `Chapter ${i + 1}`,
    page: start,
    children: [{ title: `${i + 1}.1 Opening`, page: start + 1 }],
  }));
}

async function timed<T>(label: string, work: () => Promise<T>, describe: (result: T) => string): Promise<void> {
  const started = performance.now();
  const result = await work();
  const elapsed = performance.now() - started;
  console.log(`${label.padEnd(34)} ${elapsed.toFixed(0).padStart(7)} ms   ${describe(result)}`);
}

/** Times each road to a book's sections on a generated book of `pageCount` pages. */
export async function runStructureDetectionBench(pageCount: number): Promise<void> {
  const { pages, chapterStarts } = await structuredBook(pageCount);
  const plain = await buildPdf({ pages });
  const withOutline = await addDocumentStructure(plain, { outline: outline(chapterStarts) });
  const documentId = deriveDocumentId('structure bench');
  console.log(`${pageCount} pages, ${chapterStarts.length} chapters`);

  const outlined = await openPdfBytes(withOutline);
  try {
    await timed('sections from the outline', () => extractDocumentOutline(outlined.document, documentId), (s) => `${s.length} sections`);
  } finally {
    await outlined.close();
  }

  const bare = await openPdfBytes(plain);
  try {
    await timed('sections from the contents page', () => extractPrintedTocSections(bare.document, documentId), (s) => `${s.length} sections`);
    let headings: Awaited<ReturnType<typeof buildBookMap>>;
    await timed(
      'book map (all pages)',
      async () => {
        headings = await buildBookMap({
          document: bare.document,
          documentId,
          pageCount,
          sections: [],
          currentPage: 0,
          store: undefined,
          signal: new AbortController().signal,
          onMap: () => undefined,
          sleep: async () => undefined,
        });
        return headings;
      },
      (map) => `${map?.builtPages.length ?? 0} pages folded, ${map?.headings.length ?? 0} heading lines`,
    );
    await timed(
      'sections from the headings',
      async () => chooseHeadingSections(headings!.headings.map((h) => ({ ...h, kind: 'heading' })), documentId, pageCount),
      (chosen) => `${chosen.sections.length} ${chosen.origin} sections`,
    );
  } finally {
    await bare.close();
  }
}
