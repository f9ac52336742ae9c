import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { test, waitInPage } from './harness.mjs';

/** A loopback server that records every request it receives. */
async function witness() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'content-type': 'text/plain', 'access-control-allow-origin': '*' }).end('<!ENTITY leaked "LEAKED">');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

/**
 * Watches the requests `page` makes to `origin`. `upToLast()` has the page fetch one more and
 * gives what the page asked for before it: the browser reports a page's requests in the order it
 * makes them, so once that one is reported, every earlier one has been.
 */
function watchRequests(page, origin) {
  const seen = [];
  page.on('request', (request) => {
    if (request.url().startsWith(origin)) seen.push(new URL(request.url()).pathname);
  });
  return {
    async upToLast() {
      const last = `${origin}/last`;
      const reported = page.waitForEvent('request', (request) => request.url() === last);
      await page.evaluate((address) => fetch(address).then((response) => response.text()), last);
      await reported;
      return seen.filter((path) => path !== '/last');
    },
  };
}

async function openSources(page, url) {
  await page.goto(url('/sources.html'));
  await waitInPage(page, () => window.pageEvents.includes('ready'), undefined, 'the sources page did not get ready');
}

const events = (page) => page.evaluate(() => window.pageEvents);

test('nested entity expansion in a chapter ends in an epub- refusal', async ({ page, url }) => {
  await openSources(page, url);
  const levels = Array.from({ length: 9 }, (_, n) => `<!ENTITY e${n + 1} "${`&e${n};`.repeat(10)}">`).join('');
  const chapter = `<?xml version="1.0"?><!DOCTYPE html [<!ENTITY e0 "lol lol lol lol">${levels}]><html xmlns="http://www.w3.org/1999/xhtml"><body><p>&e9;</p></body></html>`;
  const result = await page.evaluate((xml) => window.importChapter(xml), chapter);
  assert.match(result.code ?? '', /^epub-/, JSON.stringify(result).slice(0, 200));
});

test('an external entity or DTD in a chapter fetches nothing', async ({ page, url }) => {
  const server = await witness();
  try {
    await openSources(page, url);
    const watched = watchRequests(page, server.origin);
    const chapters = [
      `<?xml version="1.0"?><!DOCTYPE html [<!ENTITY ext SYSTEM "${server.origin}/entity">]><html xmlns="http://www.w3.org/1999/xhtml"><body><p>before &ext; after</p></body></html>`,
      `<?xml version="1.0"?><!DOCTYPE html [<!ENTITY % dtd SYSTEM "${server.origin}/parameter"> %dtd;]><html xmlns="http://www.w3.org/1999/xhtml"><body><p>&leaked;</p></body></html>`,
      `<?xml version="1.0"?><!DOCTYPE html SYSTEM "${server.origin}/subset"><html xmlns="http://www.w3.org/1999/xhtml"><body><p>text</p></body></html>`,
    ];
    for (const chapter of chapters) {
      const result = await page.evaluate((xml) => window.importChapter(xml), chapter);
      assert.ok(!JSON.stringify(result).includes('LEAKED'), JSON.stringify(result));
      if (result.code) assert.match(result.code, /^epub-/);
    }
    assert.deepEqual(await watched.upToLast(), []);
    assert.deepEqual(server.requests, ['/last']);
  } finally {
    await server.close();
  }
});

test('an XHTML 1.1 chapter with &nbsp; imports', async ({ page, url }) => {
  await openSources(page, url);
  const chapter =
    '<?xml version="1.0" encoding="utf-8"?><!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">' +
    '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>One</title></head><body><p>Hello&nbsp;world</p></body></html>';
  const result = await page.evaluate((xml) => window.importChapter(xml), chapter);
  assert.deepEqual(result, { texts: ['Hello world'] });
});

test('a captured page with a script and an img onerror runs and requests nothing', async ({ page, url }) => {
  const server = await witness();
  try {
    await openSources(page, url);
    const watched = watchRequests(page, server.origin);
    const prose = 'A paragraph of ordinary prose that is long enough for the extractor to take it for the body of the article. '.repeat(3);
    const html =
      `<html><head><script>window.ran = 'head'; fetch('${server.origin}/script')</script><link rel="stylesheet" href="${server.origin}/style.css"></head>` +
      `<body><article><p>${prose}</p><img src="${server.origin}/image.png" onerror="window.ran = 'onerror'">` +
      `<img src="x" srcset="${server.origin}/set.png 2x"><p style="background:url(${server.origin}/bg.png)">${prose}</p>` +
      `<script>window.ran = 'body'</script><iframe src="${server.origin}/frame"></iframe></article></body></html>`;
    const text = await page.evaluate((markup) => window.importCapture(markup), html);
    assert.ok(text.includes('ordinary prose'));
    assert.deepEqual(await watched.upToLast(), []);
    assert.equal(await page.evaluate(() => window.ran ?? null), null);
    assert.deepEqual(server.requests, ['/last']);
  } finally {
    await server.close();
  }
});

test('a captured page in the browser keeps text laid out in tables and forms and leaves hidden text out', async ({ page, url }) => {
  await openSources(page, url);
  const prose = 'A paragraph of ordinary prose that is long enough for the extractor to take it for the body of the article.';
  const html =
    `<html><body><form action="/post"><input name="q" value="typed"><table><tr><td><a href="/">Home</a></td><td><p>${prose} One.</p>` +
    `<div style="display: none"><p>${prose} Hidden by display.</p></div><p style="VISIBILITY:hidden">${prose} Hidden by visibility.</p><p hidden>${prose} Hidden.</p>` +
    `<p>${prose} Two.</p></td></tr></table></form></body></html>`;
  const text = await page.evaluate((markup) => window.importCapture(markup), html);
  assert.deepEqual(text.split('\n\n'), [`${prose} One.`, `${prose} Two.`]);
});

test('note sheets: every typed character is a draft, reopening restores it, saving keeps no draft even when the document closes at once', async ({ page, url }) => {
  await openSources(page, url);
  await page.locator('#block-1 .source-note-write').click();
  const area = page.getByLabel('我的筆記');
  await area.click();
  await page.keyboard.type('abc');
  await waitInPage(page, () => document.querySelector('.source-note-status')?.textContent === '草稿已保存', undefined, 'the draft was not saved');
  assert.deepEqual((await events(page)).filter((e) => e.startsWith('draft:')), ['draft:a', 'draft:ab', 'draft:abc']);
  assert.ok((await events(page)).includes('go:1'));

  await page.reload();
  await waitInPage(page, () => window.pageEvents.includes('ready'), undefined, 'the page did not reload');
  await page.locator('#block-1 .source-note-write').click();
  await waitInPage(page, () => document.querySelector('.source-note-status')?.textContent === '已恢復保存的草稿', undefined, 'the draft was not restored');
  assert.equal(await page.getByLabel('我的筆記').inputValue(), 'abc');
  assert.equal(await page.locator('.reader-sheet-eyebrow').textContent(), '第 2 段');

  await page.getByLabel('我的筆記').fill('A saved note');
  await page.getByRole('button', { name: '保存筆記' }).click();
  await waitInPage(page, () => document.querySelector('#workspace-message')?.textContent === '筆記已保存，原文定位也已保留。', undefined, 'the note was not saved');
  assert.equal(await page.locator('#notes-button').textContent(), '筆記 1');
  assert.equal(await page.evaluate(() => window.storedDraft(1)), null);

  await page.locator('#block-2 .source-note-write').click();
  await page.getByLabel('我的筆記').fill('Quick note');
  await waitInPage(page, () => document.querySelector('.source-note-status')?.textContent === '草稿已保存', undefined, 'the second draft was not saved');
  await page.evaluate(() => {
    [...document.querySelectorAll('button')].find((b) => b.textContent === '保存筆記').click();
    return window.closeDocument();
  });
  assert.equal(await page.evaluate(() => window.storedDraft(2)), null);
  await page.evaluate(() => window.reopenDocument());
  const reads = (await events(page)).filter((e) => e === 'draft-read').length;
  await page.locator('#block-2 .source-note-write').click();
  await waitInPage(page, (before) => window.pageEvents.filter((e) => e === 'draft-read').length > before, reads, 'the stored draft was not looked up');
  assert.equal(await page.getByLabel('我的筆記').inputValue(), '');
  assert.equal(await page.locator('.source-note-status').textContent(), '');
});

test('the notes list goes back to a note\'s block, and says how to write one when there is none', async ({ page, url }) => {
  await openSources(page, url);
  await page.locator('#notes-button').click();
  await page.getByText('在一段原文下點選「寫筆記」，即可保存筆記。').waitFor();
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelectorAll('.reader-sheet').length === 0);
  await page.locator('#block-0 .source-note-write').click();
  await page.getByLabel('我的筆記').fill('First note');
  await page.getByRole('button', { name: '保存筆記' }).click();
  await page.locator('#notes-button', { hasText: '筆記 1' }).waitFor();
  await page.evaluate(() => window.pageEvents.splice(0));
  await page.locator('#notes-button').click();
  await page.getByRole('button', { name: /First note/ }).click();
  await waitInPage(page, () => window.pageEvents.includes('go:0'), undefined, 'the note did not lead back to its block');
});
