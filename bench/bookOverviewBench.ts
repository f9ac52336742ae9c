import { loadavg } from 'node:os';
import { performance } from 'node:perf_hooks';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { IDBFactory } from 'fake-indexeddb';
import { createTranslationStandIn } from '../tools/stand-in/translationStandIn';
import { createAgentApiClient } from '../web/api/agentApiClient';
import type { TextPage } from '../web/pdf';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { deriveDocumentId, ReaderStore } from '../web/store';
import { generateBookOverview } from '../web/translation/overview/generateBookOverview';
import { readOverviewPage, type OverviewDocument } from '../web/translation/overview/readOverviewPage';
import { book } from './pdfAnalysisBench';

const mib = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(0)} MiB`;

/** A full collection, so that a heap figure counts what is kept rather than garbage not yet collected. */
function collector(): () => void {
  setFlagsFromString('--expose-gc');
  return runInNewContext('gc') as () => void;
}

export async function runBookOverviewBench(pageCount: number): Promise<void> {
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const pdf = await openPdfBytes(bytes);
  const documentId = deriveDocumentId('overview bench book');
  const store = await ReaderStore.open(new IDBFactory(), 'overview-bench');
  const standIn = createTranslationStandIn({ monthlyPageAllowance: pageCount * 2 });
  const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'bench', fetcher: standIn.fetch });
  try {
    // The shell's page reading (text layer, figures, paragraphs, triage; the page released after),
    // with pdf.js's text extraction timed apart from the rest of the reading.
    let extraction = 0;
    let operatorLists = 0;
    let reading = 0;
    const timed = <A extends unknown[], R>(read: (...args: A) => Promise<R>, add: (ms: number) => void) =>
      async (...args: A): Promise<R> => {
        const started = performance.now();
        const result = await read(...args);
        add(performance.now() - started);
        return result;
      };
    const timedDocument: OverviewDocument = {
      getPage: async (pageNumber) => {
        const page = await pdf.document.getPage(pageNumber);
        const getTextContent = timed((...args: Parameters<TextPage['getTextContent']>) => page.getTextContent(...args), (ms) => (extraction += ms));
        const getOperatorList = timed((...args: Parameters<typeof page.getOperatorList>) => page.getOperatorList(...args), (ms) => (operatorLists += ms));
        // pdf.js's page keeps private state: every other member is called on the page itself.
        return new Proxy(page, {
          get: (target, name) => {
            if (name === 'getTextContent') return getTextContent;
            if (name === 'getOperatorList') return getOperatorList;
            const member: unknown = Reflect.get(target, name, target);
            return typeof member === 'function' ? member.bind(target) : member;
          },
        });
      },
    };

    // The heap is sampled twice: as used (garbage not yet collected included, so it depends on
    // when the collector runs) every 20 ms, and as kept, after a full collection, at the start
    // and after every stored segment; the collections are not counted as the overview's time.
    const collect = collector();
    let peakUsed = 0;
    let peakKept = 0;
    let collecting = 0;
    const sampleUsed = () => (peakUsed = Math.max(peakUsed, process.memoryUsage().heapUsed));
    const sampleKept = () => {
      const started = performance.now();
      sampleUsed();
      collect();
      peakKept = Math.max(peakKept, process.memoryUsage().heapUsed);
      collecting += performance.now() - started;
    };
    sampleKept();
    const keptAtStart = peakKept;
    const timer = setInterval(sampleUsed, 20);
    const started = performance.now();
    const profile = await generateBookOverview({
      documentId,
      documentHash: 'a'.repeat(64),
      title: 'Overview bench',
      pageCount,
      targetLanguage: 'zh-TW',
      domain: 'medical',
      store,
      sections: [],
      makeClient: async () => client,
      onProgress: sampleKept,
      readPage: async (pageIndex) => {
        const pageStarted = performance.now();
        const blocks = await readOverviewPage(timedDocument, documentId, pageIndex);
        reading += performance.now() - pageStarted;
        return blocks;
      },
    });
    const ours = performance.now() - started - reading - collecting;
    clearInterval(timer);
    sampleKept();
    const analysis = reading - extraction - operatorLists;

    const requests = standIn.requests.filter((request) => request.endpoint === 'run').length;
    console.log(`${pageCount} pages without chapters, ${profile.chapters.length} segments, ${requests} service runs`);
    console.log(`pdf.js text extraction          ${extraction.toFixed(0).padStart(7)} ms`);
    console.log(`pdf.js operator lists           ${operatorLists.toFixed(0).padStart(7)} ms (the figure check of the shell's readPage)`);
    console.log(`rest of the shell's readPage    ${analysis.toFixed(0).padStart(7)} ms (lines, blocks, figures, paragraphs, triage, release)`);
    console.log(`overview's own work             ${ours.toFixed(0).padStart(7)} ms (segments, requests, checks, saves)`);
    console.log(`own work / text reading         ${(ours / (extraction + analysis)).toFixed(2).padStart(7)} (goal: at most 0.50; text extraction and the rest of readPage)`);
    console.log(`own work / pdf.js extraction    ${(ours / extraction).toFixed(2).padStart(7)}`);
    console.log(`peak heap kept during the run   ${mib(peakKept).padStart(7)} (goal: at most 256 MiB); ${mib(keptAtStart)} at the start`);
    console.log(`peak heap used, garbage incl.   ${mib(peakUsed).padStart(7)}; peak resident set ${mib(process.resourceUsage().maxRSS * 1024)}`);
    console.log(`load average                    ${loadavg().map((load) => load.toFixed(2)).join(' ')} (1, 5, 15 min)`);
  } finally {
    store.close();
    await pdf.close();
  }
}
