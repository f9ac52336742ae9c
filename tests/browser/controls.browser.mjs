// Every control a reader meets is drawn by the design system, never by the engine's own theme:
// each screen the test pages reach is looked over, in the light and the night theme, for a select,
// field, button, text box or disclosure whose computed appearance is the engine's.
import assert from 'node:assert/strict';
import { test, waitInPage } from './harness.mjs';

/** The screens: a test page, what shows once it has drawn its controls, and what opens it when the
    page waits to be told. */
const screens = [
  ['/reader.html', '.app-shell button'],
  ['/home.html', 'button'],
  ['/settings.html?open', '.reader-settings-sheet select'],
  ['/learning.html?view=answer', 'button'],
  ['/learning.html?view=review', '.reader-sheet input[type="checkbox"]'],
  ['/learning.html?view=capture', '.reader-sheet textarea'],
  ['/study.html?view=review', '.study-dialog button'],
  ['/study.html?view=quiz', '.study-dialog button'],
  ['/readAloud.html', '.read-aloud-sheet button', () => window.showReadAloud([{ id: '0:0', text: '第一段。' }])],
  ['/account.html', 'button'],
  ['/sources.html', 'button'],
  ['/workspace.html', '.local-reading-workspace button', () => window.mountWorkspace({ accountId: 'controls' })],
];

/** The controls on the page that the engine would draw itself, described for the failure message. */
function enginesControls() {
  const found = [];
  for (const element of document.querySelectorAll('select, input, button, textarea, summary')) {
    if (element.getClientRects().length === 0) continue;
    if (element instanceof HTMLInputElement && element.type === 'file') continue;
    const style = getComputedStyle(element);
    const name = `${element.tagName.toLowerCase()}${element.type ? `[${element.type}]` : ''} "${(element.textContent || element.getAttribute('aria-label') || '').trim().slice(0, 24)}"`;
    if (style.appearance !== 'none') found.push(`${name}: appearance ${style.appearance}`);
    if (element.tagName === 'SUMMARY' && style.display === 'list-item') found.push(`${name}: the engine's disclosure marker`);
  }
  return found;
}

for (const theme of ['studio', 'night']) {
  test(`no control is drawn by the engine (${theme})`, async ({ page, url }) => {
    await page.emulateMedia({ colorScheme: theme === 'night' ? 'dark' : 'light' });
    await page.addInitScript((chosen) => localStorage.setItem('quillmere_user_settings', JSON.stringify({ theme: chosen })), theme);
    const failures = [];
    for (const [path, shown, open] of screens) {
      await page.goto(url(path));
      if (open) {
        await page.waitForFunction(() => window.pageEvents?.includes('ready'));
        await page.evaluate(open);
      }
      await waitInPage(page, (selector) => document.querySelector(selector) !== null, shown, `${path} did not show ${shown}`);
      await page.evaluate((chosen) => {
        document.documentElement.dataset.theme = chosen;
      }, theme);
      const native = await page.evaluate(enginesControls);
      if (native.length > 0) failures.push(`${path}: ${native.join('; ')}`);
    }
    assert.deepEqual(failures, []);
  }, { timeout: 120_000 });
}
