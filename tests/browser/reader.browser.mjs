// The real application shell in chromium: its shortcuts, its drop target, the brand link and the
// error fallback.
import assert from 'node:assert/strict';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { afterPageTime, stopPageClock, test, waitInPage } from './harness.mjs';

async function pdfBytes(pages = 3, title = undefined) {
  const document = await PDFDocument.create();
  if (title !== undefined) document.setTitle(title);
  const font = await document.embedFont(StandardFonts.Helvetica);
  for (let i = 0; i < pages; i += 1) {
    document.addPage([595, 842]).drawText(`Page ${i + 1} of the test book`, { x: 60, y: 760, size: 14, font });
  }
  return Buffer.from(await document.save());
}

/** Opens the shell and waits for its mount effects (the theme is applied in the same pass as the key listener). */
async function openShell(page, url) {
  await page.goto(url('/reader.html'));
  await page.waitForSelector('main.app-shell');
  await waitInPage(page, () => document.documentElement.hasAttribute('data-theme'), undefined, 'the shell did not mount');
}

async function openBook(page) {
  await page.setInputFiles('#reader-file-input', { name: 'book.pdf', mimeType: 'application/pdf', buffer: await pdfBytes() });
  await page.waitForSelector('.chapter-reading-bar');
}

const overlays = {
  /** The settings sheet, a modal dialog. */
  settings: async (page) => {
    await page.keyboard.press('Control+,');
    await page.waitForSelector('[role="dialog"]');
  },
  /** The account panel. */
  account: async (page) => {
    await page.keyboard.press('Control+u');
    await page.waitForSelector('[role="dialog"]');
  },
  /** The reading assistant, a sheet over page-by-page reading. */
  sheet: async (page) => {
    await openBook(page);
    await page.getByRole('button', { name: '逐頁閱讀' }).click();
    await page.getByRole('button', { name: '更多' }).click();
    await page.getByRole('button', { name: '導讀', exact: true }).click();
    await page.waitForSelector('.reader-sheet', { state: 'attached' });
  },
};

for (const [name, overlay, expectChooser] of [
  ['Ctrl-O gives a file chooser', undefined, true],
  ['Ctrl-O gives none with a sheet open', 'sheet', false],
  ['Ctrl-O gives none with the settings modal open', 'settings', false],
  ['Ctrl-O gives none with the account panel open', 'account', false],
]) {
  test(name, async ({ page, url }) => {
    // Listening before the page opens: the chooser is intercepted only once the browser knows of a
    // listener, which a key pressed right after listening could outrun.
    const choosers = [];
    page.on('filechooser', (chooser) => choosers.push(chooser));
    await openShell(page, url);
    if (overlay) await overlays[overlay](page);
    let opened = page.waitForEvent('filechooser');
    await page.keyboard.press('Control+o');
    if (!expectChooser) {
      // Once the overlay is closed the same keys give a chooser; one from the first press would
      // have reached the test before it.
      await page.keyboard.press('Escape');
      await waitInPage(page, () => !document.querySelector('[role="dialog"], .reader-sheet'), undefined, 'the overlay did not close');
      opened = page.waitForEvent('filechooser');
      await page.keyboard.press('Control+o');
    }
    await opened;
    assert.equal(choosers.length, 1, expectChooser ? 'not one chooser' : 'the keys gave a chooser while the overlay was open');
  });
}

for (const [name, fileName, type, opens] of [
  ['a dropped PDF opens', 'book.pdf', 'application/pdf', true],
  ['a dropped "BOOK.PDF" without a type opens', 'BOOK.PDF', '', true],
  ['a dropped text file does nothing', 'notes.txt', 'text/plain', false],
]) {
  test(name, async ({ page, url }) => {
    await openShell(page, url);
    const bytes = [...(await pdfBytes())];
    // What a refused drop might still start, it starts on the page's clock, which the test moves.
    if (!opens) await stopPageClock(page);
    await page.evaluate(
      ({ bytes, fileName, type }) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], fileName, { type }));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, cancelable: true }));
      },
      { bytes, fileName, type },
    );
    if (opens) {
      await waitInPage(page, () => document.querySelector('.chapter-reading-bar') !== null, undefined, 'the dropped PDF did not open');
    } else {
      await afterPageTime(page, 1_000);
      assert.equal(await page.locator('.landing-top-bar').count(), 1);
      assert.equal(await page.locator('.loading-stage').count(), 0);
    }
  });
}

test('the brand link returns to the shelf without navigating', async ({ page, url }) => {
  await openShell(page, url);
  await openBook(page);
  await page.evaluate(() => {
    window.stayedOnPage = true;
  });
  await page.click('.brand-link');
  await page.waitForSelector('.landing-top-bar');
  assert.equal(await page.evaluate(() => window.stayedOnPage), true);
  assert.equal(new URL(page.url()).pathname, '/reader.html');
});

test('the same file chosen again after the first open is taken again', async ({ page, url }) => {
  await openShell(page, url);
  const file = { name: 'book.pdf', mimeType: 'application/pdf', buffer: await pdfBytes() };
  await page.setInputFiles('#reader-file-input', file);
  await page.waitForSelector('.chapter-reading-bar');
  assert.equal(await page.locator('#reader-file-input').evaluate((input) => input.value), '');
  await page.click('.back-to-shelf');
  await page.waitForSelector('.landing-top-bar');
  await page.setInputFiles('#reader-file-input', file);
  await page.waitForSelector('.chapter-reading-bar');
});

test('a view that throws while rendering shows the fallback', async ({ page, url }) => {
  page.on('pageerror', () => {});
  await page.goto(url('/reader.html?crash=1'));
  const fallback = page.locator('.app-error-fallback[role="alert"]');
  await fallback.waitFor();
  assert.equal(await fallback.locator('h1').textContent(), '這一頁暫時打不開');
  assert.equal(await fallback.locator('button.primary-button').textContent(), '重新載入');
  assert.equal(await fallback.locator('pre').textContent(), 'a view failed while rendering');
});

test('a PDF title carrying markup shows as plain text', async ({ page, url }) => {
  const title = '<img src=x onerror="window.injected=true">Hostile';
  await openShell(page, url);
  await page.setInputFiles('#reader-file-input', { name: 'book.pdf', mimeType: 'application/pdf', buffer: await pdfBytes(3, title) });
  await page.waitForSelector('.chapter-reading-bar');
  await waitInPage(page, (expected) => document.querySelector('.top-bar-title')?.textContent === expected, title, 'the title never showed').catch(() => undefined);
  assert.equal(await page.locator('.top-bar-title').textContent(), title);
  assert.equal(await page.locator('img[src="x"]').count(), 0);
  assert.equal(await page.evaluate(() => window.injected), undefined);
});

const position = (page) => page.locator('.reader-position').textContent();

async function enterPageMode(page) {
  await page.getByRole('button', { name: '逐頁閱讀' }).click();
  await page.waitForSelector('.reader-workspace');
}

for (const [name, arrange, keys, expected] of [
  ['ArrowLeft on the first page stays there', async () => {}, ['ArrowLeft'], '1/ 3'],
  ['ArrowRight moves a page and stops on the last', async () => {}, ['ArrowRight', 'ArrowRight', 'ArrowRight'], '3/ 3'],
  [
    'arrows do nothing while text is selected',
    async (page) =>
      page.evaluate(() => {
        const title = document.querySelector('.reader-position');
        document.getSelection().selectAllChildren(title);
      }),
    ['ArrowRight'],
    '1/ 3',
  ],
  [
    'arrows do nothing while a dialog is open',
    async (page) => {
      await page.keyboard.press('Control+,');
      await page.waitForSelector('[role="dialog"]');
    },
    ['ArrowRight'],
    '1/ 3',
  ],
]) {
  test(`page mode: ${name}`, async ({ page, url }) => {
    await openShell(page, url);
    await openBook(page);
    await enterPageMode(page);
    await arrange(page);
    for (const key of keys) await page.keyboard.press(key);
    await waitInPage(page, (text) => document.querySelector('.reader-position')?.textContent === text, expected, `the position never became ${expected}`).catch(() => undefined);
    assert.equal(await position(page), expected);
  });
}

test('leaving page mode restores the scroll position of chapter reading', async ({ page, url }) => {
  await openShell(page, url);
  await openBook(page);
  await page.waitForSelector('.book-structure');
  await page.evaluate(() => window.scrollTo(0, 120));
  await waitInPage(page, () => window.scrollY === 120, undefined, 'the chapter page did not scroll');
  await enterPageMode(page);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  await page.getByRole('button', { name: '章節閱讀' }).click();
  await waitInPage(page, () => window.scrollY === 120, undefined, 'the scroll position was not restored');
}, { viewport: { width: 1000, height: 420 } });

test('"本機文件" shows its placeholder while the workspace loads, then the workspace', async ({ page, url }) => {
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  await page.route('**/LocalReadingWorkspace*.js', async (route) => {
    await held;
    await route.continue();
  });
  await openShell(page, url);
  await page.getByRole('button', { name: '本機文件' }).click();
  await page.getByRole('status').filter({ hasText: '正在開啟本機文件…' }).waitFor();
  release();
  await page.getByText('正在開啟本機文件…').waitFor({ state: 'detached' });
});
