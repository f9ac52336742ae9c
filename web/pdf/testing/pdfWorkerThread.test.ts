import type { PDFWorker } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { expect, test } from 'vitest';
import { openPdfBytes } from './nodePdf';
import { buildPdf } from './pdfFixtures';
import { startPdfWorkerThread } from './pdfWorkerThread';

const pages = (label: string) =>
  buildPdf({ pages: [1, 2].map((n) => ({ texts: [{ text: `${label} page ${n}`, x: 50, y: 100 }] })) });

/** Each page's text (without pdf.js's per-document font names) and drawing operations. */
async function read(bytes: Uint8Array, worker?: PDFWorker) {
  const pdf = await openPdfBytes(bytes, { worker });
  try {
    const texts: unknown[] = [];
    for (let n = 1; n <= pdf.document.numPages; n += 1) {
      const page = await pdf.document.getPage(n);
      const items = (await page.getTextContent()).items.map((item) => ('str' in item ? [item.str, item.transform] : item));
      texts.push(items, (await page.getOperatorList()).fnArray);
    }
    return texts;
  } finally {
    await pdf.close();
  }
}

test('pdf.js in a worker thread reads documents (several at once, and after others closed) as on the caller thread, and passes on its errors', async () => {
  const thread = startPdfWorkerThread();
  try {
    const [first, second] = [await pages('First'), await pages('Second')];
    const [inThread, alsoInThread] = await Promise.all([read(first, thread.worker), read(second, thread.worker)]);
    expect(inThread).toEqual(await read(first));
    expect(alsoInThread).toEqual(await read(second));
    expect(await read(first, thread.worker)).toEqual(inThread);
    const garbage = new TextEncoder().encode(`%PDF-1.7\n${'garbage '.repeat(200)}`);
    await expect(openPdfBytes(garbage, { worker: thread.worker })).rejects.toMatchObject({ name: 'InvalidPDFException' });
  } finally {
    await thread.close();
  }
});
