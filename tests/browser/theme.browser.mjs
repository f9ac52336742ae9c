import assert from 'node:assert/strict';
import { test, waitInPage } from './harness.mjs';

const theme = (page) => page.evaluate(() => document.documentElement.dataset.theme);
const surface = (page) =>
  page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--surface').trim());

async function open(page, url, stored) {
  if (stored !== undefined) {
    await page.addInitScript((text) => localStorage.setItem('quillmere_user_settings', text), stored);
  }
  await page.goto(url('/theme.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
}

test('with theme "auto", switching the system to dark sets the night theme live', async ({ page, url }) => {
  await page.emulateMedia({ colorScheme: 'light' });
  await open(page, url);
  assert.equal(await theme(page), 'studio');
  assert.equal(await surface(page), '#fff');
  await page.emulateMedia({ colorScheme: 'dark' });
  await waitInPage(page, () => document.documentElement.dataset.theme === 'night', undefined, 'the night theme was not applied');
  assert.equal(await surface(page), '#0b0f19');
  await page.emulateMedia({ colorScheme: 'light' });
  await waitInPage(page, () => document.documentElement.dataset.theme === 'studio', undefined, 'the studio theme did not return');
});

test('a chosen theme ignores the system scheme; the stored typography reaches the tokens', async ({ page, url }) => {
  await page.emulateMedia({ colorScheme: 'light' });
  await open(page, url, '{"theme":"night-warm","fontSize":"large","lineHeight":"snug","readingWidth":"narrow"}');
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.emulateMedia({ colorScheme: 'light' });
  assert.equal(await theme(page), 'night-warm');
  const tokens = await page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    return ['--surface', '--accent', '--reading-size-step', '--reading-leading-step', '--reading-measure'].map((name) =>
      style.getPropertyValue(name).trim(),
    );
  });
  assert.deepEqual(tokens, ['#1c1a17', '#c6a875', '1.3', '0.9', '56ch']);
});

test('a stored theme that is not one of the five falls back to auto', async ({ page, url }) => {
  await page.emulateMedia({ colorScheme: 'dark' });
  await open(page, url, '{"theme":"sepia","fontSize":"large"}');
  assert.equal(await theme(page), 'night');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.fontSize), 'large');
});

test("the page's theme-color follows the header's colour, for the window's own buttons", async ({ page, url }) => {
  const themeColour = () => page.evaluate(() => document.querySelector('meta[name="theme-color"]').getAttribute('content'));
  await page.emulateMedia({ colorScheme: 'light' });
  await open(page, url);
  assert.equal(await themeColour(), '#fff');
  await page.emulateMedia({ colorScheme: 'dark' });
  await waitInPage(page, () => document.querySelector('meta[name="theme-color"]').getAttribute('content') === '#0b0f19', undefined, 'the night header colour did not reach theme-color');
  await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'night-warm'));
  await waitInPage(page, () => document.querySelector('meta[name="theme-color"]').getAttribute('content') === '#1c1a17', undefined, 'a theme set on the root did not reach theme-color');
});
