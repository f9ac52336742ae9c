// The opening preparation in the real application shell: a signed-in reader opens a book of their
// own, and while the reader's chapter pages are running the preparation starts no page of its own
// in the background; it goes on once they are done.
import assert from 'node:assert/strict';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { scaledLimitMs } from '../../tools/testTimeScale.ts';
import { test, waitInPage } from './harness.mjs';
import { servicesThroughStandIns, signIn } from './standIns.mjs';

const { addDocumentStructure } = await import('../../web/pdf/testing/outlineFixtures.ts');

/** Ten pages of running text in three chapters: 0–3, 4–7 and 8–9. */
async function bookWithChapters() {
  const document = await PDFDocument.create();
  const font = await document.embedFont(StandardFonts.Helvetica);
  for (let page = 0; page < 10; page += 1) {
    const sheet = document.addPage([595, 842]);
    ['The kidney keeps the balance of water and salt in the body.', `It is the subject of page ${page + 1} of this short book.`].forEach((line, row) =>
      sheet.drawText(line, { x: 60, y: 760 - row * 20, size: 12, font }),
    );
  }
  const outline = [
    { title: '1 Basics', page: 0 },
    { title: '2 Kidney', page: 4 },
    { title: '3 Liver', page: 8 },
  ];
  return Buffer.from(await addDocumentStructure(await document.save(), { outline }));
}

const runPages = (standIn) => standIn.requests.filter((request) => request.endpoint === 'run').map((request) => request.body.scope.pageStart);

/** Waits in the test until `condition` holds, polling the stand-in's log; `message` when it never does. */
async function until(condition, message) {
  for (const limit = Date.now() + scaledLimitMs(15_000); !condition(); ) {
    assert.ok(Date.now() < limit, message);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test('opening preparation: no background page starts while the reader\'s chapter pages run, and it goes on afterwards', async ({ page, url, browserContext, translationStandIn }) => {
  const services = await servicesThroughStandIns(browserContext, translationStandIn, new URL(url('/')).origin);
  try {
    const standIn = services.translation;
    await signIn(page, url);
    // The preparation's pages: 0–2 of chapter 1 and the first pages of chapters 2 and 3 (4 and 8).
    // Chapter 1's pages are held at the service: page 0 by the preparation's background run, which
    // starts on opening; the rest by the reader's chapter run.
    const held = new Map([0, 1, 2, 3].map((pageIndex) => [pageIndex, standIn.hold({ endpoint: 'run', page: pageIndex })]));
    await page.setInputFiles('#reader-file-input', { name: 'kidney.pdf', mimeType: 'application/pdf', buffer: await bookWithChapters() });
    await held.get(0).reached;
    assert.deepEqual(runPages(standIn), [0]);

    await page.getByRole('button', { name: '開始閱讀第一章' }).click();
    await held.get(1).reached;
    // The background page under way finishes; the reader's pages go on one by one and each shows
    // in the chapter flow before the next is let through.
    const article = (pageIndex) => page.waitForSelector(`.chapter-flow article.immersive-translation[data-page-index="${pageIndex}"]`);
    for (const pageIndex of [0, 1, 3]) {
      await held.get(pageIndex).reached;
      held.get(pageIndex).release();
      await article(pageIndex);
    }
    await held.get(2).reached;
    const background = runPages(standIn).filter((pageIndex) => pageIndex > 3);
    assert.deepEqual(background, [], 'the preparation ran pages of its own while the reader\'s pages were running');

    held.get(2).release();
    await article(2);
    await until(() => runPages(standIn).includes(4) && runPages(standIn).includes(8), `the preparation did not go on: ${runPages(standIn).join(', ')}`);
    await waitInPage(page, () => !document.querySelector('[aria-label$="整理中"]'), undefined, 'the chapter did not finish');
  } finally {
    await services.close();
  }
}, { timeout: 90_000 });
