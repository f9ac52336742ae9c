import { performance } from 'node:perf_hooks';
import { IDBFactory } from 'fake-indexeddb';
import { createTranslationStandIn } from '../tools/stand-in/translationStandIn';
import { createAgentApiClient } from '../web/api/agentApiClient';
import { extractPageContentBlocks, groupBlocksIntoParagraphs, triagePageBlocks, type TextPage } from '../web/pdf';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { deriveDocumentId, ReaderStore } from '../web/store';
import { generateBookOverview } from '../web/translation/overview/generateBookOverview';
import { captionFootnoteBlocks } from '../web/translation/pageRun/sourceOnly';
import { book } from './pdfAnalysisBench';

function cachedPage(page: TextPage, content: Awaited<ReturnType<TextPage['getTextContent']>>): TextPage {
  return { getViewport: (options) => page.getViewport(options), getTextContent: async () => content };
}

const mib = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(0)} MiB`;

export async function runBookOverviewBench(pageCount: number): Promise<void> {
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const pdf = await openPdfBytes(bytes);
  const documentId = deriveDocumentId('overview bench book');
  const store = await ReaderStore.open(new IDBFactory(), 'overview-bench');
  const standIn = createTranslationStandIn({ monthlyPageAllowance: pageCount * 2 });
  const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'bench', fetcher: standIn.fetch });
  try {
    // pdf.js's own share: the text content of every page, read once and kept for the run.
    const pages: TextPage[] = [];
    let extraction = 0;
    for (let index = 0; index < pageCount; index += 1) {
      const page = await pdf.document.getPage(index + 1);
      const started = performance.now();
      const content = await page.getTextContent();
      extraction += performance.now() - started;
      pages.push(cachedPage(page, content));
    }

    let analysis = 0;
    let peakHeap = 0;
    const sample = () => (peakHeap = Math.max(peakHeap, process.memoryUsage().heapUsed));
    const timer = setInterval(sample, 20);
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
      onProgress: sample,
      // The overview's page reading as the shell does it: blocks, paragraphs and triage.
      readPage: async (pageIndex) => {
        const pageStarted = performance.now();
        const blocks = await extractPageContentBlocks(pages[pageIndex], documentId, pageIndex);
        const triage = triagePageBlocks(groupBlocksIntoParagraphs(blocks));
        analysis += performance.now() - pageStarted;
        return triage.decision === 'source-only' ? captionFootnoteBlocks(triage.blocks) : triage.blocks;
      },
    });
    const ours = performance.now() - started - analysis;
    clearInterval(timer);
    sample();

    const requests = standIn.requests.filter((request) => request.endpoint === 'run').length;
    console.log(`${pageCount} pages without chapters, ${profile.chapters.length} segments, ${requests} service runs`);
    const reading = extraction + analysis;
    console.log(`pdf.js text extraction          ${extraction.toFixed(0).padStart(7)} ms`);
    console.log(`page analysis of readPage       ${analysis.toFixed(0).padStart(7)} ms`);
    console.log(`overview's own work             ${ours.toFixed(0).padStart(7)} ms (segments, requests, checks, saves)`);
    console.log(`own work / page reading         ${(ours / reading).toFixed(2).padStart(7)} (goal: at most 0.50)`);
    console.log(`own work / pdf.js extraction    ${(ours / extraction).toFixed(2).padStart(7)}`);
    console.log(`peak heap during the run        ${mib(peakHeap).padStart(7)}; peak resident set ${mib(process.resourceUsage().maxRSS * 1024)}`);
  } finally {
    store.close();
    await pdf.close();
  }
}
