import { performance } from 'node:perf_hooks';
import { IDBFactory } from 'fake-indexeddb';
import { createBookOpener, type PdfOpening } from '../web/app/shell/bookOpener';
import { nodeOpenerDeps, nodePdfOpening } from '../web/app/shell/testing/nodeOpening';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { hashBlob, ReaderStore } from '../web/store';
import { book } from './pdfAnalysisBench';

// The cover renders in the background after the book is ready; it is not part of this figure.
const analysis: PdfOpening = { ...nodePdfOpening, renderPdfCover: async () => undefined };

async function baseline(file: File): Promise<number> {
  const started = performance.now();
  const [pdf] = await Promise.all([analysis.openLocalPdf(file), hashBlob(file)]);
  const elapsed = performance.now() - started;
  await pdf.close();
  return elapsed;
}

async function toReady(file: File): Promise<number> {
  const store = await ReaderStore.open(new IDBFactory());
  const deps = nodeOpenerDeps(store, { loadPdf: async () => analysis });
  const opener = createBookOpener(deps);
  const started = performance.now();
  await opener.openPdfFile(file);
  const elapsed = performance.now() - started;
  const state = deps.shell.get().document;
  if (state.status !== 'ready') throw new Error(`the book did not open: ${JSON.stringify(state)}`);
  opener.dispose();
  store.close();
  return elapsed;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

export async function runOpenToReadyBench(pageCount: number, rounds = 7): Promise<void> {
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const file = new File([bytes as Uint8Array<ArrayBuffer>], 'book.pdf', { type: 'application/pdf' });
  await baseline(file);
  await toReady(file);
  const base: number[] = [];
  const ready: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    base.push(await baseline(file));
    ready.push(await toReady(file));
  }
  const ratio = median(ready) / median(base);
  console.log(`book: ${pageCount} pages, ${(file.size / 1_048_576).toFixed(1)} MiB; median of ${rounds} rounds`);
  console.log(`pdf.js open + hashBlob: ${median(base).toFixed(1)} ms`);
  console.log(`file to ready:          ${median(ready).toFixed(1)} ms`);
  console.log(`ratio: ${ratio.toFixed(2)}× (target ≤ 1.25×) ${ratio <= 1.25 ? 'met' : 'NOT met'}`);
}
