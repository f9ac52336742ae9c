import assert from 'node:assert/strict';
import { afterPageTask, stopPageClock, test, waitInPage } from './harness.mjs';

const sheetCount = (page) => page.locator('.reader-sheet').count();
const activeId = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.className || '');
const events = (page) => page.evaluate(() => window.pageEvents);

async function openFirst(page, url, query = '') {
  await page.goto(url(`/sheets.html${query}`));
  await page.click('#open-first');
  await page.waitForSelector('.reader-sheet');
}

/** Waits until the newest sheet has come to rest at its place. */
async function waitAtRest(page) {
  await waitInPage(
    page,
    () => {
      const sheets = document.querySelectorAll('.reader-sheet');
      const sheet = sheets[sheets.length - 1];
      return sheet instanceof HTMLElement && sheet.style.transform === 'translate3d(0px, 0px, 0px)';
    },
    undefined,
    'the sheet did not come to rest',
  );
}

test('Escape closes only the newest of two sheets and focus returns to its opener', async ({ page, url }) => {
  await openFirst(page, url);
  await page.click('#open-second');
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 2);
  assert.equal(await page.locator('.reader-sheet').first().getAttribute('inert'), '');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 1);
  assert.deepEqual(await events(page), ['close-second']);
  assert.equal(await activeId(page), 'open-second');
  assert.equal(await page.locator('.reader-sheet').getAttribute('inert'), null);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 0);
  assert.deepEqual(await events(page), ['close-second', 'close-first']);
  assert.equal(await activeId(page), 'open-first');
});

test('Tab and Shift+Tab stay inside the sheet, skipping hidden controls', async ({ page, url }) => {
  await openFirst(page, url);
  assert.equal(await activeId(page), 'reader-sheet');
  await page.keyboard.press('Tab');
  assert.equal(await activeId(page), 'reader-sheet-close', 'Tab from the sheet goes to its first control');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await activeId(page), 'first-last', 'Shift+Tab on the first control goes to the last');
  await page.keyboard.press('Tab');
  assert.equal(await activeId(page), 'reader-sheet-close', 'Tab on the last control goes to the first');
  for (const expected of ['open-second', 'first-field', 'first-last']) {
    await page.keyboard.press('Tab');
    assert.equal(await activeId(page), expected);
  }
});

test('a click inside the sheet keeps it open; a click on the backdrop closes it', async ({ page, url }) => {
  await openFirst(page, url);
  await waitAtRest(page);
  await page.click('.reader-sheet-body', { position: { x: 5, y: 5 } });
  await page.click('.reader-sheet-header h2');
  assert.equal(await sheetCount(page), 1);
  await page.mouse.click(10, 10);
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 0);
  assert.deepEqual(await events(page), ['close-first']);
});

/** Presses inside `selector`, moves to the top-left corner of the backdrop and releases there. */
async function pressInsideReleaseOutside(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + 5, box.y + 5);
  await page.mouse.down();
  await page.mouse.move(5, 5, { steps: 5 });
  await page.mouse.up();
  await afterPageTask(page);
}

test('a press that starts inside a panel and ends on the backdrop keeps it open', async ({ page, url }) => {
  // Without motion a close takes effect at once, so nothing is still animating when we look.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await openFirst(page, url);
  await pressInsideReleaseOutside(page, '.reader-sheet-body');
  assert.equal(await sheetCount(page), 1);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 0);

  await page.click('#open-modal');
  await page.waitForSelector('[data-accessible-modal-portal="true"] [role="dialog"]');
  await pressInsideReleaseOutside(page, '.test-modal');
  assert.equal(await page.locator('[data-accessible-modal-portal="true"]').count(), 1);
  assert.deepEqual(await events(page), ['close-first']);
});

test('the page behind is inert and keeps its scroll position', async ({ page, url }) => {
  await page.goto(url('/sheets.html'));
  await page.evaluate(() => window.scrollTo(0, 600));
  const before = await page.evaluate(() => document.getElementById('tall').getBoundingClientRect().top);
  await page.evaluate(() => document.getElementById('open-first').click());
  await page.waitForSelector('.reader-sheet');
  assert.equal(await page.locator('#root').getAttribute('inert'), '');
  assert.equal(await page.evaluate(() => document.body.style.position), 'fixed');
  await page.mouse.move(20, 20);
  await page.mouse.wheel(0, 800);
  // A wheel turn scrolls within the next frames, if anything may scroll.
  await page.evaluate(() => new Promise((resolve) => {
    let frames = 5;
    const next = () => (--frames === 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  assert.equal(await page.evaluate(() => document.getElementById('tall').getBoundingClientRect().top), before);
  await page.evaluate(() => document.getElementById('open-modal').focus());
  assert.notEqual(await activeId(page), 'open-modal', 'an inert control cannot take focus');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 0);
  assert.equal(await page.evaluate(() => window.scrollY), 600);
  assert.equal(await page.locator('#root').getAttribute('inert'), null);
  assert.equal(await page.evaluate(() => document.body.getAttribute('style') ?? ''), '');
});

test('AccessibleModal traps focus, closes on Escape and on its backdrop', async ({ page, url }) => {
  await page.goto(url('/sheets.html'));
  await page.click('#open-modal');
  await page.waitForSelector('[data-accessible-modal-portal="true"] [role="dialog"]');
  assert.equal(await activeId(page), 'modal-button');
  await page.keyboard.press('Tab');
  assert.equal(await activeId(page), 'modal-button');
  await page.click('#modal-button');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('[data-accessible-modal-portal]'));
  assert.equal(await activeId(page), 'open-modal');
  await page.click('#open-modal');
  await page.mouse.click(5, 5);
  await page.waitForFunction(() => !document.querySelector('[data-accessible-modal-portal]'));
  assert.deepEqual(await events(page), ['close-modal', 'close-modal']);
});

test('with reduced motion the sheet opens and closes without movement', async ({ page, url }) => {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await openFirst(page, url);
  assert.equal(await page.locator('.reader-sheet').evaluate((sheet) => sheet.style.transform), 'translate3d(0px, 0px, 0px)');
  await page.click('.reader-sheet-close');
  assert.equal(await sheetCount(page), 0);
});

const PHONE = { viewport: { width: 390, height: 844 } };

/**
 * Drags the handle down by the given steps ([dy, ms-before-move]) and releases after `holdMs`,
 * the pauses counted on the page's stopped clock; the clock runs on after the release so the
 * sheet's spring can move.
 */
async function dragHandle(page, steps, holdMs) {
  const box = await page.locator('.reader-sheet-handle').boundingBox();
  const x = box.x + box.width / 2;
  let y = box.y + box.height / 2;
  await stopPageClock(page);
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (const [dy, pause] of steps) {
    if (pause) await page.clock.runFor(pause);
    y += dy;
    await page.mouse.move(x, y);
  }
  if (holdMs) await page.clock.runFor(holdMs);
  await page.mouse.up();
  await page.clock.resume();
}

const slowSteps = (distance) => Array.from({ length: 10 }, () => [distance / 10, 5]);

async function sheetHeight(page) {
  return page.locator('.reader-sheet').evaluate((sheet) => sheet.getBoundingClientRect().height);
}

async function expectClosed(page) {
  await waitInPage(page, () => document.querySelectorAll('.reader-sheet').length === 0, undefined, 'the sheet did not close');
  assert.deepEqual(await events(page), ['close-first']);
}

async function expectSprungBack(page) {
  await waitAtRest(page);
  assert.equal(await sheetCount(page), 1);
  assert.deepEqual(await events(page), []);
}

test(
  'on a phone-wide window the sheet is a bottom sheet with a visible handle',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    const layout = await page.locator('.reader-sheet').evaluate((sheet) => {
      const rect = sheet.getBoundingClientRect();
      return { width: rect.width, bottom: Math.round(rect.bottom), handle: getComputedStyle(sheet.querySelector('.reader-sheet-handle')).display };
    });
    assert.deepEqual(layout, { width: 390, bottom: 844, handle: 'flex' });
  },
  PHONE,
);

test(
  'a slow drag past the dismiss distance closes the sheet',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    const height = await sheetHeight(page);
    await dragHandle(page, slowSteps(Math.min(160, 0.28 * height) + 12), 150);
    await expectClosed(page);
  },
  PHONE,
);

test(
  'a slow drag short of the dismiss distance springs back',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    const height = await sheetHeight(page);
    await dragHandle(page, slowSteps(Math.min(160, 0.28 * height) - 12), 150);
    await expectSprungBack(page);
  },
  PHONE,
);

test(
  'a quick downward flick short of the dismiss distance closes the sheet',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    assert.ok(100 < Math.min(160, 0.28 * (await sheetHeight(page))), 'the flick stays short of the dismiss distance');
    await dragHandle(page, [[4, 8], [96, 8]], 8);
    await expectClosed(page);
  },
  PHONE,
);

test(
  'a long drag that ends moving upward springs back',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    await dragHandle(page, [...slowSteps(220), [-20, 8]], 0);
    await expectSprungBack(page);
  },
  PHONE,
);

test(
  'a touch drag cancelled by the system springs back instead of closing',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    const box = await page.locator('.reader-sheet-handle').boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    for (let step = 1; step <= 10; step += 1) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y + step * 25 }] });
    }
    await waitInPage(page, () => document.querySelector('.reader-sheet').style.transform !== 'translate3d(0px, 0px, 0px)', undefined, 'the drag did not move the sheet');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    await expectSprungBack(page);
  },
  { ...PHONE, hasTouch: true },
);

test(
  'a tap on the handle closes the sheet',
  async ({ page, url }) => {
    await openFirst(page, url, '?filler=400');
    await waitAtRest(page);
    await page.click('.reader-sheet-handle');
    await expectClosed(page);
  },
  PHONE,
);

test('from 768 px a desktopSide sheet is a full-height right-hand panel without a handle', async ({ page, url }) => {
  await openFirst(page, url, '?side');
  await waitAtRest(page);
  const layout = await page.locator('.reader-sheet').evaluate((sheet) => {
    const rect = sheet.getBoundingClientRect();
    return { width: rect.width, right: rect.right, height: rect.height, handle: getComputedStyle(sheet.querySelector('.reader-sheet-handle')).display };
  });
  assert.deepEqual(layout, { width: 440, right: 1280, height: 800, handle: 'none' });
});

test(
  "a sheet taller than the window keeps clear of the desktop window's buttons over the page's top-left corner",
  async ({ page, url }) => {
    await page.goto(url('/sheets.html'));
    // As the desktop shell tells the page: its buttons take 44 px from the top.
    await page.evaluate(() => document.documentElement.style.setProperty('--window-controls-height', '44px'));
    await page.click('#open-first');
    await waitAtRest(page);
    await page.locator('.reader-sheet').evaluate((sheet) => {
      const filler = document.createElement('div');
      filler.style.height = '2000px';
      sheet.append(filler);
    });
    const rect = await page.locator('.reader-sheet').evaluate((sheet) => sheet.getBoundingClientRect().toJSON());
    assert.ok(rect.top >= 44, `the sheet's top is at ${rect.top} px`);
    assert.ok(rect.bottom <= 640, `the sheet's bottom is at ${rect.bottom} px`);
  },
  { viewport: { width: 960, height: 640 } },
);
