import { performance } from 'node:perf_hooks';
import { IDBFactory } from 'fake-indexeddb';
import { deriveDocumentId, hashBlob, ReaderStore } from '../web/store';
import { openLocalPdf } from '../web/pdf';
import { nodePdfAssets } from '../web/pdf/testing/nodePdf';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { loadPdfResearchSources } from '../web/sources/pdfSources/pdfResearchSources';
import { book } from './pdfAnalysisBench';

const now = '2026-03-01T10:00:00Z';

/** pdf.js's own work on the pages: opening, and each page's text content and operator list. */
async function pdfjsTime(data: Blob, pages: number): Promise<number> {
  const started = performance.now();
  const pdf = await openLocalPdf({ file: data, ...nodePdfAssets });
  try {
    for (let index = 0; index < pages; index += 1) {
      const page = await pdf.document.getPage(index + 1);
      await page.getTextContent();
      await page.getOperatorList();
    }
  } finally {
    await pdf.close();
  }
  return performance.now() - started;
}

/** Loads 200 processed pages of the 300-page generated book as comparison sources. */
export async function runPdfResearchSourcesBench(pageCount: number, processed: number): Promise<void> {
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const data = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/pdf' });
  const contentHash = await hashBlob(data);
  const documentId = deriveDocumentId(contentHash);
  const store = await ReaderStore.open(new IDBFactory(), 'reader-store');
  await store.putDocument({ documentId, contentHash, title: 'Bench book', pageCount, lastPageIndex: 0, updatedAt: now });
  await store.putSourcePdf({ contentHash, fileName: 'bench.pdf', data });
  await store.putTranslatedChapter({
    chapterId: 'all',
    documentId,
    title: 'All',
    pageStart: 0,
    pageEnd: processed - 1,
    modelId: 'model',
    provider: 'bench',
    sections: Array.from({ length: processed }, (_, pageIndex) => ({ sectionId: `s${pageIndex}`, originalText: 'o', translatedText: '譯', pageIndex })),
    verificationStatus: 'verified',
    createdAt: now,
    updatedAt: now,
  });
  const openPdf = (file: File) => openLocalPdf({ file, ...nodePdfAssets });
  const pdfjs: number[] = [];
  const loads: number[] = [];
  let passages = 0;
  for (let pass = 0; pass < 3; pass += 1) {
    pdfjs.push(await pdfjsTime(data, processed));
    const started = performance.now();
    const { sources } = await loadPdfResearchSources(store, { documentIds: [documentId], openPdf });
    loads.push(performance.now() - started);
    passages = sources[0]?.passages.length ?? 0;
  }
  store.close();
  const ownTime = Math.min(...pdfjs);
  const loadTime = Math.min(...loads);
  const ratio = (loadTime - ownTime) / ownTime;
  console.log(`${processed} processed pages of a ${pageCount}-page book (${(bytes.length / 1024).toFixed(0)} KiB), ${passages} passages, fastest of 3`);
  console.log(`pdf.js on those pages      ${ownTime.toFixed(0)} ms`);
  console.log(`loadPdfResearchSources     ${loadTime.toFixed(0)} ms`);
  console.log(`added / pdf.js             ${ratio.toFixed(2)} (target ≤ 0.5) ${ratio <= 0.5 ? 'within' : 'OVER'}`);
}
