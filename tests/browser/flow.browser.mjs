import assert from 'node:assert/strict';
import { afterPageTask, stopPageClock, test, waitInPage } from './harness.mjs';

const layouts = [
  ['the window scrolls', ''],
  ['the flow scrolls itself', '?layout=self'],
];

async function open(page, url, query) {
  await page.goto(url(`/flow.html${query}`));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.mouse.move(640, 400);
}

async function startFlow(page, options) {
  await page.evaluate((o) => window.startFlow(o), options);
  await page.waitForSelector('[data-page-index="0"]');
}

/** The scroll position of the reading: the window's and the flow element's own. */
const scrollPosition = (page) => page.evaluate(() => window.scrollY + (document.querySelector('.flow')?.scrollTop ?? 0));

/** Turns the wheel by `dy` and waits until scrolling has come to rest. */
async function wheel(page, dy) {
  await page.mouse.wheel(0, dy);
  let last = -1;
  for (let still = 0; still < 3; ) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const now = await scrollPosition(page);
    still = now === last ? still + 1 : 0;
    last = now;
  }
}

/**
 * Turns the wheel by `dy` while the page's clock is stopped, and waits (in real frames, which the
 * page's clock does not hold) until scrolling has come to rest: every scroll the turn made is then
 * handled, at the page's present time.
 */
async function turnOnStoppedClock(page, dy) {
  await page.mouse.wheel(0, dy);
  await waitInPage(
    page,
    () => {
      const now = window.scrollY + (document.querySelector('.flow')?.scrollTop ?? 0);
      const rest = window.turnRest?.y === now ? { y: now, still: window.turnRest.still + 1 } : { y: now, still: 0 };
      window.turnRest = rest;
      return rest.still >= 3;
    },
    undefined,
    'the scroll did not come to rest',
  );
  await page.evaluate(() => delete window.turnRest);
}

const requested = (page) => page.evaluate(() => window.requested);
const pageTop = (page, index) => page.evaluate((i) => document.querySelector(`[data-page-index="${i}"]`).getBoundingClientRect().top, index);
const chromeHidden = (page) => page.evaluate(() => document.documentElement.hasAttribute('data-flow-hidden'));
const equalPages = (pages) => Array.from({ length: pages }, () => 600);

for (const [layout, query] of layouts) {
  test(`${layout}: pages half a view above and a view below are asked once per target`, async ({ page, url }) => {
    await open(page, url, query);
    await startFlow(page, { heights: equalPages(30), pageIndex: null, resumeOffset: 0 });
    await waitInPage(page, () => window.requested.length > 0, undefined, 'nothing requested');
    assert.deepEqual((await requested(page)).flat(), [0, 1, 2]);
    await wheel(page, 2_400);
    await wheel(page, -1_200);
    await wheel(page, 1_200);
    const asked = (await requested(page)).flat();
    assert.deepEqual(asked, [...new Set(asked)], 'no page asked twice');
    for (const expected of [3, 4, 5, 6]) assert.ok(asked.includes(expected), `page ${expected} asked`);
    assert.ok(!asked.includes(8), 'page 8 is too far below');
    const before = asked.length;
    await page.evaluate(() => window.setTarget('b'));
    await waitInPage(page, (n) => window.requested.flat().length > n, before, 'nothing asked after the target changed');
    assert.deepEqual((await requested(page)).flat().slice(before).sort((a, b) => a - b), [3, 4, 5, 6]);
  });

  test(`${layout}: pages near the view are run when the chapter run starts late`, async ({ page, url }) => {
    await open(page, url, query);
    await page.evaluate(() => window.startNotesFlow(20));
    await page.waitForSelector('.flow-placeholder[data-page-index="12"]');
    await wheel(page, 9_000);
    // Whatever the held run might start on its own, a timer or a task, has its chance: the page's
    // clock moves a second and its pending tasks run.
    await stopPageClock(page);
    await page.clock.runFor(1_000);
    await afterPageTask(page);
    assert.deepEqual(await page.evaluate(() => window.ranPages), []);
    await page.clock.resume();
    await page.evaluate(() => window.releaseRun());
    await waitInPage(page, () => [9, 10, 11].every((p) => window.ranPages.includes(p)), undefined, 'the pages near the view were not run');
    await page.waitForSelector('article.immersive-translation[data-page-index="10"]');
  });

  test(`${layout}: the chrome hides on a steady scroll down, shows again on rest and when a sheet opens`, async ({ page, url }) => {
    await open(page, url, query);
    await startFlow(page, { heights: equalPages(40), pageIndex: null, resumeOffset: 0 });
    // The rules count the page's time: hidden after 400 ms of steady downward scrolling, shown
    // again 420 ms after the last scroll. The clock moves only between turns.
    await stopPageClock(page);
    await turnOnStoppedClock(page, 100);
    await page.clock.runFor(100);
    assert.equal(await chromeHidden(page), false, 'one quick turn does not hide');
    for (let elapsed = 100; elapsed < 400; elapsed += 100) {
      await turnOnStoppedClock(page, 60);
      assert.equal(await chromeHidden(page), false, `hidden after ${elapsed} ms of scrolling`);
      await page.clock.runFor(100);
    }
    await turnOnStoppedClock(page, 60);
    await waitInPage(
      page,
      () => document.documentElement.hasAttribute('data-flow-hidden') && document.querySelector('.flow-chrome').inert,
      undefined,
      'the chrome did not hide and turn inert after 400 ms of scrolling',
    );
    await page.clock.runFor(419);
    assert.equal(await chromeHidden(page), true, 'shown before 420 ms of rest');
    await page.clock.runFor(1);
    await waitInPage(page, () => !document.documentElement.hasAttribute('data-flow-hidden'), undefined, 'the chrome did not come back on rest');

    const steadyScroll = async () => {
      for (let step = 0; step < 8; step += 1) {
        await turnOnStoppedClock(page, 60);
        await page.clock.runFor(90);
      }
    };
    await steadyScroll();
    await waitInPage(page, () => document.documentElement.hasAttribute('data-flow-hidden'), undefined, 'the chrome did not hide again');
    await page.mouse.click(30, 20);
    assert.equal(await page.evaluate(() => window.pageEvents.includes('chrome clicked')), false, 'hidden chrome takes no click');
    await page.mouse.move(640, 400);
    await waitInPage(page, () => !document.documentElement.hasAttribute('data-flow-hidden'), undefined, 'the chrome did not come back on a touch');
    assert.equal(await page.evaluate(() => document.querySelector('.flow-chrome').inert), false);
    await steadyScroll();
    await waitInPage(page, () => document.documentElement.hasAttribute('data-flow-hidden'), undefined, 'the chrome did not hide a third time');
    await page.evaluate(() => window.setSheetOpen(true));
    await waitInPage(page, () => !document.documentElement.hasAttribute('data-flow-hidden'), undefined, 'an open sheet leaves the chrome hidden');
    await steadyScroll();
    assert.equal(await chromeHidden(page), false, 'no hiding while a sheet is open');
  });

  test(`${layout}: at the chapter end the visible page is the last one in view; the marker pulses for 1,100 ms`, async ({ page, url }) => {
    await open(page, url, query);
    await startFlow(page, { heights: [1_200, 1_200, 300], pageIndex: null, resumeOffset: 0 });
    // The marker's time counts on the page's clock from the last scroll.
    await stopPageClock(page);
    await turnOnStoppedClock(page, 5_000);
    const marker = page.locator('.flow-page-marker');
    await page.clock.runFor(100);
    await waitInPage(page, () => document.querySelector('.flow-page-marker').textContent === '第 3 頁', undefined, 'not the last page');
    assert.equal(await marker.getAttribute('data-visible'), '');
    const positions = await page.evaluate(() => window.positions);
    assert.deepEqual(positions.at(-1)[0], 2);
    await page.clock.runFor(999);
    await afterPageTask(page);
    assert.equal(await marker.getAttribute('data-visible'), '', 'the marker went before 1,100 ms');
    await page.clock.runFor(1);
    await waitInPage(page, () => !document.querySelector('.flow-page-marker').hasAttribute('data-visible'), undefined, 'the marker stays after 1,100 ms');
  });

  test(`${layout}: a page held at offset 0.4 stays put while pages above grow, until a key press`, async ({ page, url }) => {
    await open(page, url, query);
    await startFlow(page, { heights: Array.from({ length: 20 }, () => 800), pageIndex: 10, resumeOffset: 0.4 });
    const held = -0.4 * 800 + 0.25 * 800;
    await waitInPage(page, (top) => Math.abs(document.querySelector('[data-page-index="10"]').getBoundingClientRect().top - top) < 1.5, held, 'the page was not brought to its place');
    await page.evaluate(() => window.growAbove(10, 300));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.ok(Math.abs((await pageTop(page, 10)) - held) < 1.5, 'held at once, without smooth scrolling');
    await waitInPage(page, () => window.positions.some(([p, offset]) => p === 10 && Math.abs(offset - 0.4) <= 0.01), undefined, 'the held page was not reported');
    await page.keyboard.press('Shift');
    await page.evaluate(() => window.growAbove(10, 300));
    await waitInPage(
      page,
      (top) => Math.abs(document.querySelector('[data-page-index="10"]').getBoundingClientRect().top - top) < 1.5,
      held + 3_000,
      'released: the page does not move with the content above it',
    );
  });
}

// 300 px stand above the flow, more than the reading line's quarter of the 720 px view.
for (const [name, pageIndex, resumeOffset, expectedTop] of [
  ['the first page at offset 0 leaves the window at its start', 0, 0, () => document.querySelector('[data-page-index="0"]').getBoundingClientRect().top + window.scrollY],
  ['the first page at offset 0.5 is held with its middle at the reading line', 0, 0.5, () => 0.25 * window.innerHeight - 400],
  ['a later page at offset 0 is held with its top at the reading line', 3, 0, () => 0.25 * window.innerHeight],
]) {
  test(`content above the flow: ${name}`, async ({ page, url }) => {
    await open(page, url, '?above=300');
    await startFlow(page, { heights: Array.from({ length: 20 }, () => 800), pageIndex, resumeOffset });
    const expected = await page.evaluate(`(${expectedTop})()`);
    // The hold runs as the flow mounts and again on every frame its pages change size in.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await waitInPage(
      page,
      ([index, top]) => Math.abs(document.querySelector(`[data-page-index="${index}"]`).getBoundingClientRect().top - top) < 1.5,
      [pageIndex, expected],
      `page ${pageIndex} is not at ${expected}`,
    );
  });
}

test('the flow scrolls itself below the top of the window: the held and the visible page count from its own top', async ({ page, url }) => {
  await open(page, url, '?layout=self&top=200');
  await startFlow(page, { heights: Array.from({ length: 20 }, () => 800), pageIndex: 10, resumeOffset: 0.4 });
  const held = await page.evaluate(() => 200 + 0.25 * (window.innerHeight - 200) - 0.4 * 800);
  await waitInPage(page, (top) => Math.abs(document.querySelector('[data-page-index="10"]').getBoundingClientRect().top - top) < 1.5, held, 'the page was not brought to its place in the flow');
  await waitInPage(page, () => window.positions.some(([p, offset]) => p === 10 && Math.abs(offset - 0.4) <= 0.01), undefined, 'the held page was not reported at its offset');
});
