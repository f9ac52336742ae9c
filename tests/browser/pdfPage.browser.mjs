import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { afterPageTask, stopPageClock, test, waitInPage } from './harness.mjs';
import { scaledLimitMs } from '../../tools/testTimeScale.ts';

const LEFT = ['Left column line one here', 'Left column line two here', 'Left column line three', 'Left column line four'];
const RIGHT = ['Working memory holds items', 'for a few seconds only', 'before they fade away', 'unless they are rehearsed'];

/** A 612 × 792 page with two columns of four lines each. */
async function twoColumnPdf() {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  const page = pdf.addPage([612, 792]);
  LEFT.forEach((text, n) => page.drawText(text, { x: 60, y: 700 - n * 20, size: 14, font }));
  RIGHT.forEach((text, n) => page.drawText(text, { x: 330, y: 700 - n * 20, size: 14, font }));
  return Buffer.from(await pdf.save()).toString('base64');
}

async function open(page, url, source, pageIndex = 0, options = {}) {
  await page.goto(url('/pdfPage.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(([s, p, o]) => window.openPdfPage(s, p, o), [source, pageIndex, options]);
}

const ready = (page) => waitInPage(page, () => document.querySelector('.pdf-page')?.getAttribute('data-status') === 'ready', undefined, 'the page never became ready', 15000);

/**
 * Stops the page's clock: from here on the page's time moves only when the test moves it. Counts
 * the animation frames the page asks for, so that a drawing can be carried to its end frame by frame.
 */
async function stopClockCountingFrames(page) {
  await stopPageClock(page);
  await page.evaluate(() => {
    const request = window.requestAnimationFrame;
    window.framesAsked = 0;
    window.requestAnimationFrame = (callback) => {
      window.framesAsked += 1;
      return request((time) => {
        window.framesAsked -= 1;
        callback(time);
      });
    };
  });
}

/**
 * Waits until the canvas labelled `label` is drawn, moving the stopped clock by one frame (16 ms)
 * only when the page has asked for one: pdf.js draws in animation frames, and the page's time then
 * grows by the frames the drawing took, however slow the machine is. Gives the page time it took.
 */
async function drawnFrameByFrame(page, label) {
  const deadline = Date.now() + scaledLimitMs(15_000);
  let frames = 0;
  let waits = 0;
  for (;;) {
    const { drawn, asked } = await page.evaluate(
      (expected) => ({ drawn: document.querySelector('.pdf-drawing canvas')?.getAttribute('aria-label') === expected, asked: window.framesAsked }),
      label,
    );
    if (drawn) return frames * 16 + waits;
    if (Date.now() > deadline) throw new Error(`${label} never drew`);
    if (asked > 0) {
      await page.clock.runFor(16);
      frames += 1;
    } else {
      // The page may be waiting on a short timer of its own while the worker draws: move its
      // clock by a millisecond, counted in the page's time, and give the worker real time.
      await page.clock.runFor(1);
      waits += 1;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }
}

async function setZoom(page, zoom) {
  const before = await page.evaluate(() => window.draws.length);
  await page.evaluate((z) => window.setZoom(z), zoom);
  await waitInPage(page, (n) => window.draws.length > n, before, 'no drawing after the zoom');
  await waitInPage(
    page,
    () => document.querySelector('.pdf-page')?.getAttribute('data-status') === 'ready' && !document.querySelector('.pdf-page').style.transform,
    undefined,
    'the zoomed drawing never landed',
  );
}

/** The span boxes against their text items' viewport boxes, as the largest gap in px. */
const spanMisfit = (page, pageNumber) =>
  page.evaluate(async (number) => {
    const layer = document.querySelector('.textLayer');
    const box = layer.getBoundingClientRect();
    const pdfPage = await window.pdfDocument.getPage(number);
    const scale = box.width / pdfPage.getViewport({ scale: 1 }).width;
    const viewport = pdfPage.getViewport({ scale });
    const content = await pdfPage.getTextContent();
    const spans = [...layer.querySelectorAll('span')].filter((span) => span.textContent.trim() !== '');
    let worst = 0;
    let compared = 0;
    let detail;
    for (const item of content.items) {
      if (!item.str?.trim() || !(item.width > 0)) continue;
      const index = spans.findIndex((span) => span.textContent === item.str);
      if (index < 0) continue;
      const [span] = spans.splice(index, 1);
      const rect = span.getBoundingClientRect();
      const [x] = viewport.convertToViewportPoint(item.transform[4], item.transform[5]);
      const gap = Math.max(Math.abs(rect.left - box.left - x), Math.abs(rect.width - item.width * scale));
      if (gap > worst) detail = { text: item.str, left: rect.left - box.left - x, width: rect.width - item.width * scale };
      worst = Math.max(worst, gap);
      compared += 1;
    }
    return { worst, compared, detail };
  }, pageNumber);

test(
  'the sample book draws at backing size viewport × ratio with the text layer over its glyphs at 1, 1.5 and 3',
  async ({ page, url }) => {
    await open(page, url, { url: '/samples/openstax-psychology-ch1.pdf' }, 2);
    await ready(page);
    for (const zoom of [1, 1.5, 3]) {
      if (zoom !== 1) await setZoom(page, zoom);
      const canvas = await page.evaluate(() => {
        const element = document.querySelector('.pdf-drawing canvas');
        const context = element.getContext('2d');
        const pixels = context.getImageData(0, 0, element.width, element.height).data;
        let ink = 0;
        for (let i = 0; i < pixels.length; i += 4 * 7) if (pixels[i] < 128) ink += 1;
        return { width: element.width, cssWidth: parseFloat(element.style.width), height: element.height, cssHeight: parseFloat(element.style.height), ink };
      });
      const ratio = Math.min(2, Math.sqrt(16_000_000 / (canvas.cssWidth * canvas.cssHeight)));
      assert.equal(canvas.width, Math.floor(canvas.cssWidth * ratio), `backing width at zoom ${zoom}`);
      assert.equal(canvas.height, Math.floor(canvas.cssHeight * ratio), `backing height at zoom ${zoom}`);
      assert.ok(canvas.ink > 100, `ink on the canvas at zoom ${zoom}`);
      const misfit = await spanMisfit(page, 3);
      assert.ok(misfit.compared > 10, 'spans were compared');
      assert.ok(misfit.worst <= 2, `span boxes within 2 px at zoom ${zoom}: ${JSON.stringify(misfit.detail)}`);
    }
  },
  { deviceScaleFactor: 2, timeout: 40_000 },
);

/** Drags from the start of the right column's first line to the end of its second, at the shown scale. */
async function dragRightColumn(page, endOutside = false) {
  const points = await page.evaluate(() => {
    const spans = [...document.querySelectorAll('.textLayer span')];
    spans.find((span) => span.textContent.startsWith('Working')).scrollIntoView({ block: 'center', inline: 'center' });
    const first = spans.find((span) => span.textContent.startsWith('Working')).getBoundingClientRect();
    const second = spans.find((span) => span.textContent.startsWith('for a few')).getBoundingClientRect();
    return { from: [first.left + 1, first.top + first.height / 2], to: [second.right - 1, second.top + second.height / 2] };
  });
  await page.mouse.move(...points.from);
  await page.mouse.down();
  await page.mouse.move(points.to[0], points.to[1], { steps: 8 });
  if (endOutside) await page.mouse.move(20, 20, { steps: 4 });
  await page.mouse.up();
}

async function anchorOfDrag(page) {
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await dragRightColumn(page);
  await page.waitForSelector('.selection-toolbar');
  await page.getByRole('button', { name: '展開' }).click();
  const anchor = await page.evaluate(() => window.actions.at(-1).anchor);
  assert.equal(await page.locator('.selection-toolbar').count(), 0);
  return anchor;
}

test('a drag over two lines of the right column gives an anchor of exactly those words, the same at zoom 2', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await ready(page);
  const one = await anchorOfDrag(page);
  assert.equal(one.selectedText, `${RIGHT[0]} ${RIGHT[1]}`);
  assert.equal(one.quote.exact, one.selectedText);
  const hash = createHash('sha256').update(JSON.stringify({ exact: one.quote.exact, prefix: one.quote.prefix, suffix: one.quote.suffix })).digest('hex');
  assert.equal(one.contextHash, hash);
  await setZoom(page, 2);
  const two = await anchorOfDrag(page);
  assert.equal(two.selectedText, one.selectedText);
  assert.equal(two.rects.length, one.rects.length);
  two.rects.forEach((rect, n) => {
    for (const key of ['x', 'y', 'width', 'height']) assert.ok(Math.abs(rect[key] - one.rects[n][key]) <= 0.005, `${key} of rect ${n}`);
  });
});

test('a drag ending outside the text layer shows no toolbar', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await ready(page);
  // The selection is looked at 120 ms after the drag's last event, by the page's clock.
  await stopPageClock(page);
  await dragRightColumn(page, true);
  await page.clock.runFor(120);
  await afterPageTask(page);
  assert.equal(await page.locator('.selection-toolbar').count(), 0);
});

test('a Control+wheel burst scales by CSS without scrolling and draws once, 180 ms after the last event; plain wheel scrolls', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await ready(page);
  // The page's clock stands still unless the test moves it, so the 180 ms are the page's, not the machine's.
  await stopPageClock(page);
  const drawsBefore = await page.evaluate(() => window.draws.length);
  await page.mouse.move(300, 300);
  await page.keyboard.down('Control');
  const snapshot = () =>
    page.evaluate(() => ({
      transform: document.querySelector('.pdf-page').style.transform,
      draws: window.draws.length,
      changes: window.zoomChanges.length,
      windowScroll: window.scrollY,
    }));
  const during = [];
  for (let n = 0; n < 4; n += 1) {
    await page.mouse.wheel(0, -60);
    during.push(await snapshot());
    await page.clock.runFor(30);
  }
  await page.keyboard.up('Control');
  for (const state of during) {
    assert.match(state.transform, /scale\(/);
    assert.equal(state.draws, drawsBefore);
    assert.equal(state.changes, 0);
    assert.equal(state.windowScroll, 0);
  }
  // 30 ms have passed since the last wheel event: the commit comes 150 ms later, not 149.
  await page.clock.runFor(149);
  assert.equal(await page.evaluate(() => window.zoomChanges.length), 0, 'committed before 180 ms had passed');
  await page.clock.runFor(1);
  assert.equal(await page.evaluate(() => window.zoomChanges.length), 1, 'no commit 180 ms after the last event');
  await page.clock.resume();
  await ready(page);
  await waitInPage(page, (n) => window.draws.length > n, drawsBefore, 'no drawing after the commit');
  await page.clock.runFor(1_000);
  assert.equal(await page.evaluate(() => window.draws.length), drawsBefore + 1);
  assert.ok((await page.evaluate(() => window.zoomChanges[0])) > 1.5);
  await page.mouse.wheel(0, 200);
  await waitInPage(page, () => document.querySelector('.pdf-host').scrollTop > 0, undefined, 'plain wheel did not scroll');
});

test('double click goes from 1 to 2 and from 1.5 to 1', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await ready(page);
  // Both clicks of a double click fall within its 320 ms of the page's clock, stopped around them.
  await stopPageClock(page);
  await page.mouse.dblclick(200, 600);
  await waitInPage(page, () => window.zoomChanges.at(-1) === 2, undefined, 'double click at 1 did not go to 2');
  // The next double click comes after the 320 ms in which a gesture's end swallows taps.
  await page.clock.runFor(320);
  await page.clock.resume();
  await page.evaluate(() => window.setZoom(1.5));
  await ready(page);
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1_000));
  await page.mouse.dblclick(200, 300);
  await waitInPage(page, () => window.zoomChanges.at(-1) === 1, undefined, 'double click at 1.5 did not go to 1');
});

test('a two-finger pinch zooms about the fingers and commits on release', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await ready(page);
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  await touch('touchStart', [[250, 400], [350, 400]]);
  for (const spread of [70, 90, 120]) await touch('touchMove', [[300 - spread, 400], [300 + spread, 400]]);
  assert.equal(await page.evaluate(() => window.zoomChanges.length), 0);
  await touch('touchEnd', []);
  await waitInPage(page, () => window.zoomChanges.length === 1, undefined, 'the pinch did not commit');
  const zoom = await page.evaluate(() => window.zoomChanges[0]);
  assert.ok(zoom > 2 && zoom <= 2.5, `pinch zoom ${zoom}`);
}, { hasTouch: true });

test('a tap within 320 ms of a pinch end is no double tap; two taps later are', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await ready(page);
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  const tap = async ([x, y]) => {
    await touch('touchStart', [[x, y]]);
    await touch('touchEnd', []);
  };
  // The 320 ms are the page's clock, which moves only as the test says.
  await stopClockCountingFrames(page);
  await touch('touchStart', [[250, 400], [350, 400]]);
  await touch('touchMove', [[230, 400], [370, 400]]);
  const pinchEnded = await page.evaluate(() => performance.now());
  await touch('touchEnd', []);
  await page.clock.runFor(300);
  await tap([370, 400]);
  const tapped = await page.evaluate(() => performance.now());
  assert.ok(tapped - pinchEnded < 320, `the tap came ${tapped - pinchEnded} ms after the pinch`);
  await page.clock.runFor(400);
  const changes = await page.evaluate(() => window.zoomChanges.length);
  assert.ok(changes >= 1, 'the pinch did not commit');
  assert.equal(changes, 1, 'the tap after the pinch made a double tap');
  await tap([370, 400]);
  await page.clock.runFor(100);
  await tap([370, 400]);
  await page.clock.runFor(1);
  await page.clock.resume();
  await waitInPage(page, () => window.zoomChanges.length === 2, undefined, 'two taps later made no double tap');
  assert.equal(await page.evaluate(() => window.zoomChanges[1]), 1);
}, { hasTouch: true });

test('a superseded page never shows the failure; a failing one does', async ({ page, url }) => {
  await open(page, url, { url: '/samples/openstax-psychology-ch1.pdf' }, 0, { failPages: [5] });
  await page.evaluate(() => {
    window.sawFailure = false;
    new MutationObserver(() => {
      if (document.querySelector('.pdf-page-error')) window.sawFailure = true;
    }).observe(document.body, { subtree: true, childList: true });
  });
  // Each page is superseded once its loading has begun.
  for (const pageIndex of [1, 2, 3, 4, 2]) {
    const asked = await page.evaluate(() => window.pagesAsked.length);
    await page.evaluate((p) => window.showPage(p), pageIndex);
    await waitInPage(page, ([n, p]) => window.pagesAsked.length > n && window.pagesAsked.at(-1) === p, [asked, pageIndex], `page ${pageIndex + 1} was not asked for`);
  }
  await ready(page);
  assert.equal(await page.evaluate(() => window.sawFailure), false);
  await page.evaluate(() => window.showPage(5));
  await page.getByRole('alert').filter({ hasText: '這一頁無法顯示' }).waitFor();
});

test('a quick turn keeps the loading label hidden; a slow one shows it until the page is drawn', async ({ page, url }) => {
  await open(page, url, { url: '/samples/openstax-psychology-ch1.pdf' }, 0, { slowPages: [2] });
  await ready(page);
  await page.evaluate(() => {
    window.labelShown = false;
    new MutationObserver(() => {
      if (document.querySelector('.pdf-page-loading')) window.labelShown = true;
    }).observe(document.body, { subtree: true, childList: true });
  });
  // The label's 300 ms are the page's clock, which stands still while a page draws unless the test moves it.
  await stopPageClock(page);
  await page.evaluate(() => window.showPage(1));
  const quick = await drawnFrameByFrame(page, 'PDF 第 2 頁');
  assert.ok(quick < 300, `the quick turn took ${quick} ms of the page's time`);
  await page.clock.runFor(1_000);
  assert.equal(await page.evaluate(() => window.labelShown), false);
  // Page 3 takes 800 ms of the page's clock before it draws: hidden for 299 ms, shown from 300 ms on.
  await page.evaluate(() => window.showPage(2));
  await page.clock.runFor(299);
  assert.equal(await page.locator('.pdf-page-loading').count(), 0, 'the label showed before 300 ms');
  await page.clock.runFor(1);
  await page.getByText('正在排版頁面').waitFor();
  assert.equal(await page.locator('.pdf-page').getAttribute('aria-busy'), 'true');
  await page.clock.runFor(500);
  await drawnFrameByFrame(page, 'PDF 第 3 頁');
  assert.equal(await page.locator('.pdf-page-loading').count(), 0);
});

test('a page without text draws, with no column fit in a narrow window', async ({ page, url }) => {
  const { PDFDocument } = await import('pdf-lib');
  const pdf = await PDFDocument.create();
  pdf.addPage([612, 792]).drawRectangle({ x: 100, y: 400, width: 300, height: 200 });
  await open(page, url, { base64: Buffer.from(await pdf.save()).toString('base64') });
  await ready(page);
  assert.deepEqual(await page.evaluate(() => window.zoomChanges), []);
}, { viewport: { width: 400, height: 700 } });

test('a narrow window fits the text column and scrolls to its left edge', async ({ page, url }) => {
  await open(page, url, { base64: await twoColumnPdf() });
  await waitInPage(page, () => window.zoomChanges.length === 1, undefined, 'no column fit');
  await ready(page);
  const fit = await page.evaluate(() => window.zoomChanges[0]);
  assert.ok(fit > 1 && fit <= 3, `fit ${fit}`);
  await waitInPage(page, () => document.querySelector('.pdf-host').scrollLeft > 0, undefined, 'not scrolled to the text block');
}, { viewport: { width: 400, height: 700 } });
