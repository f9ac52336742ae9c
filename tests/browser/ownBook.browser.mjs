// A book of the reader's own in the real application shell: the chapter rail lists a chapter's
// sections in reading order, and signing in from the chapter's sign-in call comes back to the book.
import assert from 'node:assert/strict';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { test, waitInPage } from './harness.mjs';
import { servicesThroughStandIns, standInEmail, standInPassword } from './standIns.mjs';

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

/** Signs in with the e-mail and password form of the account panel the page opened. */
async function signInThroughPanel(page) {
  await page.waitForSelector('.auth-dialog');
  await page.click('text=改用密碼登入');
  await page.fill('input[type="email"]', standInEmail);
  await page.fill('input[type="password"]', standInPassword);
  await page.click('.email-submit-btn');
  await page.waitForSelector('.auth-dialog', { state: 'detached' });
}

const runPages = (standIn) => standIn.requests.filter((request) => request.endpoint === 'run').map((request) => request.body.scope.pageStart);

const position = (page) => page.locator('.reader-workspace .reader-position').textContent();

for (const { road, reachPlace, askToTranslate, backInPlace, translatedPage } of [
  {
    road: 'chapter reading',
    // The second chapter, chosen in the rail; the desk asks the signed-out reader to sign in.
    reachPlace: async (page) => {
      await page.locator('.chapter-desk-rail .chapter-rail-entry').nth(1).click();
      await page.locator('.chapter-desk-kicker').filter({ hasText: '第 2 章' }).waitFor();
    },
    askToTranslate: (page) => page.locator('.chapter-desk').getByRole('button', { name: '登入並開始翻譯' }),
    backInPlace: async (page) => {
      await page.waitForSelector('.chapter-flow article.immersive-translation[data-page-index="6"]');
      assert.equal(await page.locator('.chapter-desk-kicker').textContent(), '第 2 章');
    },
    translatedPage: 6,
  },
  {
    road: 'page-by-page reading',
    // The fourth page in the reflowed view, whose status line asks the signed-out reader to sign in.
    reachPlace: async (page) => {
      await page.getByRole('button', { name: '逐頁閱讀' }).click();
      for (let step = 0; step < 3; step += 1) await page.getByRole('button', { name: '下一頁' }).click();
      assert.equal(await position(page), '4/ 8');
    },
    askToTranslate: (page) => page.locator('.reader-source-status').getByRole('button', { name: '登入並開始翻譯' }),
    backInPlace: async (page) => {
      await page.locator('.reader-source-status').getByRole('button', { name: '登入並開始翻譯' }).waitFor({ state: 'detached' });
      // The stand-in marks the text it translates with the target language.
      await waitInPage(page, () => document.querySelector('.reader-workspace')?.textContent?.includes('〔zh-TW〕The kidney'), undefined, 'the page was not translated');
      assert.equal(await position(page), '4/ 8');
    },
    translatedPage: 3,
  },
]) {
  test(`own book: signing in from "登入並開始翻譯" in ${road} comes back to the same place and translates it`, async ({ page, url, browserContext, translationStandIn }) => {
    const services = await servicesThroughStandIns(browserContext, translationStandIn, new URL(url('/')).origin);
    try {
      await openOwnBook(page, url);
      await reachPlace(page);
      await askToTranslate(page).click();
      await signInThroughPanel(page);
      await backInPlace(page);
      assert.ok(runPages(services.translation).includes(translatedPage), `pages asked for: ${runPages(services.translation).join(', ')}`);
      assert.equal(await page.locator('.landing-stage').count(), 0, 'the shelf is shown');
    } finally {
      await services.close();
    }
  }, { timeout: 90_000 });
}

test('own book: the readable marks catch up when a chapter record lands after its last page', async ({ page, url, browserContext, translationStandIn }) => {
  // The chapter record's read-before-write is held, so that the rail lists the stored chapters
  // before the record of the chapter just read exists, as on a busy machine.
  await page.addInitScript(() => {
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    window.releaseChapterRecords = () => release();
    const get = IDBObjectStore.prototype.get;
    IDBObjectStore.prototype.get = function (...args) {
      const request = get.apply(this, args);
      if (this.name === 'chapters') {
        const transaction = this.transaction;
        let handler = transaction.oncomplete;
        transaction.oncomplete = null;
        Object.defineProperty(transaction, 'oncomplete', { configurable: true, get: () => handler, set: (next) => (handler = next) });
        transaction.addEventListener('complete', (event) => void held.then(() => handler?.call(transaction, event)));
      }
      return request;
    };
  });
  const services = await servicesThroughStandIns(browserContext, translationStandIn, new URL(url('/')).origin);
  try {
    await openOwnBook(page, url);
    await page.locator('.chapter-desk').getByRole('button', { name: '登入並開始翻譯' }).click();
    await signInThroughPanel(page);
    // The first chapter is read to its end; the reader goes on to the second.
    await page.locator('footer[aria-label="章末操作"]').getByRole('button', { name: /^下一章：/u }).click();
    await page.waitForSelector('.chapter-flow article.immersive-translation[data-page-index="6"]');
    // The run has left the first chapter: only its stored record can mark it readable now.
    const firstChapterReadable = page.locator('.chapter-desk-rail .chapter-rail-entry').first().locator('.chapter-rail-state.readable');
    assert.equal(await firstChapterReadable.count(), 0, 'the held record was listed');
    await page.evaluate(() => window.releaseChapterRecords());
    await firstChapterReadable.waitFor();
    assert.match(await page.locator('.chapter-desk-rail .chapter-rail-readable').textContent(), /^已有 [12] 章可閱讀$/u);
  } finally {
    await services.close();
  }
}, { timeout: 90_000 });
