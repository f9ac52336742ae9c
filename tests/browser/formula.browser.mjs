import assert from 'node:assert/strict';
import { afterPageTask, test, waitInPage } from './harness.mjs';

const isKatexRequest = (address) => /formulaKatex|katex/i.test(new URL(address).pathname);

async function open(page, url) {
  const requests = [];
  page.on('request', (request) => {
    if (isKatexRequest(request.url())) requests.push(request.url());
  });
  await page.goto(url('/formula.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  return requests;
}

/**
 * Waits until every request the page made so far has reached the test: the page asks for one more
 * address, and requests reach the test in the order they were made.
 */
let marked = 0;
async function requestsSoFar(page) {
  marked += 1;
  const marker = `/formula.html?requests-so-far=${marked}`;
  const seen = page.waitForRequest((request) => request.url().endsWith(marker));
  await page.evaluate((address) => fetch(address), marker);
  await seen;
}

const show = (page, text) => page.evaluate((value) => window.showText(value), text);

test('plain text never loads KaTeX; a formula renders once it has loaded', async ({ page, url }) => {
  const requests = await open(page, url);
  await show(page, 'A price of $5 and an escaped \\$x$ are plain text.');
  await page.waitForSelector('.shown-text');
  await afterPageTask(page);
  await requestsSoFar(page);
  assert.deepEqual(requests, []);
  assert.equal(await page.locator('.formula-text__fallback').count(), 0);

  await show(page, 'Energy: $E=mc^2$ and $$\\sum_{k=1}^n k$$');
  await page.waitForSelector('.formula-text__formula .katex');
  assert.ok(requests.some((address) => address.endsWith('.js')), 'the KaTeX chunk was fetched');
  assert.ok(requests.some((address) => address.endsWith('.css')), 'the KaTeX stylesheet was fetched');
  const rendered = await page.evaluate(() => ({
    display: [...document.querySelectorAll('.formula-text__formula')].map((element) => element.getAttribute('data-formula-display')),
    styled: getComputedStyle(document.querySelector('.katex')).fontFamily.includes('KaTeX'),
    mathml: document.querySelectorAll('.katex-mathml math').length,
  }));
  assert.deepEqual(rendered, { display: ['inline', 'display'], styled: true, mathml: 2 });
});

test('a rejected formula keeps its source with the notice and the rest typesets', async ({ page, url }) => {
  await open(page, url);
  await show(page, 'Good $x^2$, bad $\\undefinedmacro{y}$.');
  await page.waitForSelector('.formula-text__error');
  const state = await page.evaluate(() => ({
    typeset: document.querySelectorAll('.formula-text__formula').length,
    source: document.querySelector('.formula-text__source')?.textContent,
    notice: document.querySelector('.formula-text__error')?.textContent,
  }));
  assert.deepEqual(state, { typeset: 1, source: '$\\undefinedmacro{y}$', notice: '公式未能排版，請核對原文' });
});

test('a failed load shows the notice and the next formula loads KaTeX again', async ({ page, url }) => {
  let refuse = true;
  await page.route(
    (address) => isKatexRequest(address.href),
    (route) => (refuse ? route.abort('internetdisconnected') : route.continue()),
  );
  await open(page, url);
  await show(page, 'first $a+b$');
  await waitInPage(page, () => document.querySelector('.formula-text__error') !== null, undefined, 'no notice after a failed load');
  assert.equal(await page.locator('.formula-text__formula').count(), 0);
  refuse = false;
  await show(page, 'second $c+d$');
  await waitInPage(page, () => document.querySelector('.formula-text__formula .katex') !== null, undefined, 'KaTeX was not loaded again');
});
