// A book of the reader's own in the real application shell: the chapter rail lists a chapter's
// sections in reading order, and signing in from the chapter's sign-in call comes back to the book.
import assert from 'node:assert/strict';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { test } from './harness.mjs';

const { addDocumentStructure } = await import('../../web/pdf/testing/outlineFixtures.ts');

/**
 * Eight pages of running text in two chapters, 0–5 and 6–7. The outline lists the first chapter's
 * sections out of their order in the book, as some publishers' bookmarks do.
 */
async function bookWithShuffledSections() {
  const document = await PDFDocument.create();
  const font = await document.embedFont(StandardFonts.Helvetica);
  for (let page = 0; page < 8; page += 1) {
    const sheet = document.addPage([595, 842]);
    ['The kidney keeps the balance of acids and bases in the body.', `It is the subject of page ${page + 1} of this short book.`].forEach((line, row) =>
      sheet.drawText(line, { x: 60, y: 760 - row * 20, size: 12, font }),
    );
  }
  const outline = [
    {
      title: '1 Acids and Bases',
      page: 0,
      children: [
        { title: '1.2 Buffers in the blood', page: 3 },
        { title: '1.1 What acids are', page: 1 },
        { title: '1.3 Compensation', page: 4 },
      ],
    },
    { title: '2 The Kidney', page: 6 },
  ];
  return Buffer.from(await addDocumentStructure(await document.save(), { outline }));
}

/** Opens the book from the file input as a new import; its structure panel lists its chapters. */
async function openOwnBook(page, url) {
  await page.goto(url('/reader.html'));
  await page.waitForSelector('main.app-shell');
  await page.setInputFiles('#reader-file-input', { name: 'acids.pdf', mimeType: 'application/pdf', buffer: await bookWithShuffledSections() });
  await page.getByRole('button', { name: '開始閱讀第一章' }).click();
  await page.waitForSelector('.chapter-desk');
}

const slow = 60_000;

test('own book: the rail lists the current chapter\'s sections in reading order', async ({ page, url }) => {
  await openOwnBook(page, url);
  const sections = page.locator('.chapter-desk-rail .chapter-rail-subsections button');
  await sections.first().waitFor();
  assert.deepEqual(await sections.allTextContents(), ['第 1 節', '第 2 節', '第 3 節']);
}, { timeout: slow });
