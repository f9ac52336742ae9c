import { performance } from 'node:perf_hooks';
import { IDBFactory } from 'fake-indexeddb';
import { createTranslationStandIn } from '../tools/stand-in/translationStandIn';
import { setAccessTokenProvider } from '../web/api/accessToken';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { deriveDocumentId, ReaderStore, type GlossaryTerm } from '../web/store';
import { expandPage } from '../web/translation/pageRun/expandPage';
import { clearPageBlockCache } from '../web/translation/pageRun/pageBlocks';
import { book } from './pdfAnalysisBench';

const glossarySize = 200;

function glossary(documentId: string): GlossaryTerm[] {
  const words = ['Heart', 'Valve', 'Rhythm', 'Pressure', 'Chamber', 'Artery', 'Volume', 'Beat'];
  return Array.from({ length: glossarySize }, (_, n) => ({
    termId: `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`,
    documentId,
    sourceTerm: n < words.length ? words[n] : `${words[n % words.length]} term ${n}`,
    targetTerm: `術語${n}`,
    sourceBlockIds: [],
    createdAt: '2026-01-01T00:00:00Z',
  }));
}

export async function runPageRunBench(pageCount: number): Promise<void> {
  const standIn = createTranslationStandIn({ monthlyPageAllowance: pageCount * 4 });
  // Everything stays in this process: the client's requests go to the in-process stand-in.
  globalThis.fetch = standIn.fetch as typeof fetch;
  setAccessTokenProvider(async () => 'bench-token');
  globalThis.indexedDB = new IDBFactory();
  const store = await ReaderStore.open(globalThis.indexedDB, 'page-run-bench');
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const pdf = await openPdfBytes(bytes);
  const documentId = deriveDocumentId('page run bench book');
  await store.putGlossary({ documentId, terms: glossary(documentId), updatedAt: new Date().toISOString() });

  const runAll = async () => {
    let sections = 0;
    const started = performance.now();
    for (let pageIndex = 0; pageIndex < pageCount; pageIndex += 1) {
      await expandPage(
        {
          document: pdf.document,
          documentId,
          store,
          pageIndex,
          label: `Bench（第 ${pageIndex + 1} 頁）`,
          onSection: () => (sections += 1),
        },
        'translate',
      );
    }
    return { ms: performance.now() - started, sections };
  };

  try {
    clearPageBlockCache();
    const cold = await runAll();
    const requests = standIn.requests.filter((request) => request.endpoint === 'run').length;
    clearPageBlockCache();
    const cachedFresh = await runAll();
    const cachedWarm = await runAll();
    const perPage = (ms: number) => `${(ms / pageCount).toFixed(2).padStart(8)} ms`;
    console.log(`${pageCount} pages, ${glossarySize} glossary terms, ${requests} service runs, ${cold.sections} streamed sections`);
    console.log(`first run (analysis, glossary, key, streamed request, cache write)  ${perPage(cold.ms)} per page`);
    console.log(`second run, page blocks read again (analysis, key, cache hit)        ${perPage(cachedFresh.ms)} per page`);
    console.log(`third run, page blocks cached (figures, paragraphs, key, cache hit)   ${perPage(cachedWarm.ms)} per page`);
    console.log(`request and cache write (first run − second run)                     ${perPage(cold.ms - cachedFresh.ms)} per page`);
  } finally {
    store.close();
    await pdf.close();
  }
}
