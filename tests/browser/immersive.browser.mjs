import assert from 'node:assert/strict';
import { afterPageTask, stopPageClock, test, waitInPage } from './harness.mjs';

async function open(page, url, pageIndex = 0) {
  await page.goto(url('/immersive.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate((p) => window.openImmersive(p), pageIndex);
  await page.waitForSelector('.immersive-translation-text');
}

const handed = (page) => page.evaluate(() => window.immersiveHanded);
const passageSheet = (page) => page.getByRole('dialog', { name: '這一段' });
const enlarged = (page) => page.getByRole('dialog', { name: '圖表高解析檢視' });
const texts = (page) => page.locator('.immersive-translation-text');

async function openFigure(page, url) {
  await open(page, url, 0);
  const frame = page.locator('.inline-flow-figure-frame').first();
  await frame.waitFor();
  return frame;
}

test('the page carries its reading markup and leaves out what repeats', async ({ page, url }) => {
  await open(page, url, 0);
  const article = page.locator('article.immersive-translation');
  assert.equal(await article.getAttribute('data-page-index'), '0');
  assert.equal(await article.getAttribute('aria-label'), '第 1 頁中文內容');
  const first = texts(page).first();
  assert.equal(await first.getAttribute('data-reading-kind'), 'translation');
  assert.equal(await first.getAttribute('role'), 'button');
  assert.equal(await first.getAttribute('aria-haspopup'), 'dialog');
  const headings = await page.locator('.immersive-passage h3').allTextContents();
  assert.ok(!headings.includes('心理學導論'), 'the chapter title is not repeated');
});

test('a first touch tap reveals a figure’s controls, the second opens it', async ({ page, url }) => {
  const frame = await openFigure(page, url);
  const box = await frame.boundingBox();
  await page.touchscreen.tap(box.x + 20, box.y + 20);
  await waitInPage(page, () => document.querySelector('.inline-flow-figure-frame')?.hasAttribute('data-controls'), undefined, 'controls not revealed');
  assert.equal(await enlarged(page).count(), 0);
  await page.touchscreen.tap(box.x + 20, box.y + 20);
  await enlarged(page).waitFor();
  assert.match(await enlarged(page).locator('h2').textContent(), /^第 1 頁圖表高解析檢視$/);
}, { hasTouch: true });

test('a mouse click opens a figure at once; its controls do not reach the frame', async ({ page, url }) => {
  const frame = await openFigure(page, url);
  await frame.hover();
  await page.getByRole('button', { name: '原頁對照' }).first().click();
  assert.equal(await enlarged(page).count(), 0);
  assert.deepEqual((await handed(page)).map((entry) => [entry.tool, entry.args]), [['source', [0]]]);
  await frame.click({ position: { x: 20, y: 20 } });
  await enlarged(page).waitFor();
  await enlarged(page).getByRole('button', { name: '前往原頁' }).click();
  await waitInPage(page, () => !document.querySelector('[data-accessible-modal-portal]'), undefined, 'the enlarged view stays');
  assert.equal((await handed(page)).length, 2);
});

test('a drag over 10 px, a secondary button or a long press opens no sheet', async ({ page, url }) => {
  await open(page, url, 1);
  const box = await texts(page).first().boundingBox();
  const at = { x: box.x + 30, y: box.y + 8 };
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x + 11, at.y, { steps: 3 });
  await page.mouse.up();
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.mouse.move(at.x, at.y);
  // A press held past 500 ms by the page's clock is no click.
  await stopPageClock(page);
  await page.mouse.down();
  await page.clock.runFor(501);
  await page.mouse.up();
  await afterPageTask(page);
  assert.equal(await page.locator('.reader-sheet').count(), 0);
  // Away from the last press, so that this click is not the second of a double click.
  await page.clock.runFor(600);
  await page.mouse.click(at.x + 60, at.y);
  await passageSheet(page).waitFor();
});

test('a press whose click finds selected text opens no sheet but the reading toolbar, with paragraph texts as sources', async ({ page, url }) => {
  await open(page, url, 1);
  const target = texts(page).nth(1);
  await page.waitForFunction(() => {
    const element = document.querySelectorAll('.immersive-translation-text')[1];
    const [source] = JSON.parse(element.getAttribute('data-reading-sources'));
    return source.excerpt.length > 0;
  });
  await target.evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await target.dispatchEvent('pointerdown', { isPrimary: true, button: 0 });
  await target.dispatchEvent('click', { detail: 1 });
  await page.getByRole('toolbar', { name: '選取文字工具' }).waitFor();
  assert.equal(await page.locator('.reader-sheet').count(), 0);
  await page.getByRole('button', { name: '解說' }).click();
  const [selection] = await page.evaluate(() => window.selections);
  const sources = JSON.parse(await target.getAttribute('data-reading-sources'));
  assert.equal(selection.kind, 'translation');
  assert.deepEqual(selection.sources, sources);
});

test('Enter and Space open the sheet; tools run on the next frame with page, source text and first block', async ({ page, url }) => {
  await open(page, url, 1);
  const target = texts(page).first();
  await target.focus();
  await page.keyboard.press('Enter');
  await passageSheet(page).waitFor();
  assert.equal(await target.getAttribute('aria-expanded'), 'true');
  assert.equal(await target.getAttribute('data-selected'), '');
  await page.keyboard.press('Escape');
  await waitInPage(page, () => !document.querySelector('.reader-sheet'), undefined, 'the sheet stays');
  await target.focus();
  await page.keyboard.press(' ');
  await passageSheet(page).waitFor();
  assert.equal(await passageSheet(page).locator('.reader-sheet-eyebrow').textContent(), '原文第 2 頁');
  await passageSheet(page).getByRole('button', { name: /^解說/ }).click();
  await waitInPage(page, () => window.immersiveHanded.length === 1, undefined, 'the tool did not run');
  const [entry] = await handed(page);
  const sources = JSON.parse(await target.getAttribute('data-reading-sources'));
  assert.deepEqual(entry, { tool: 'explain', args: [1, sources.map((source) => source.excerpt).join('\n'), sources[0].blockId], sheetOpen: false });
});

test('"核對原文" shows the source; closing it returns to the tools', async ({ page, url }) => {
  await open(page, url, 1);
  await texts(page).first().click();
  await passageSheet(page).getByRole('button', { name: /^核對原文/ }).click();
  const source = page.getByRole('dialog', { name: '核對原文' });
  await source.waitFor();
  assert.equal(await source.getByRole('button', { name: '開啟第 2 頁原件' }).count(), 1);
  await source.getByRole('button', { name: '關閉核對原文' }).click();
  await passageSheet(page).waitFor();
});

test('a conflicting correction shows the reader’s text, the note and "核對新的 AI 譯文"', async ({ page, url }) => {
  await open(page, url, 1);
  await page.evaluate(() => window.correctAgainstOlderText(2, '讀者自己的譯文。'));
  await page.getByText('讀者自己的譯文。').waitFor();
  assert.equal(await page.locator('.immersive-correction-note').textContent(), '已自行編輯 · AI 譯文已更新，仍保留你的編輯');
  await texts(page).filter({ hasText: '讀者自己的譯文。' }).focus();
  await page.keyboard.press('Enter');
  await passageSheet(page).getByText('核對新的 AI 譯文').waitFor();
  await passageSheet(page).getByRole('button', { name: /^調整翻譯/ }).click();
  await waitInPage(page, () => window.immersiveHanded.length === 1, undefined, 'the edit did not run');
  const [entry] = await handed(page);
  assert.equal(entry.tool, 'edit');
  assert.match(entry.args[0].targetKey, /^translation:zh-Hant:1:2:/);
});

test('a listing stands in its place among the passages, in its source language, its lines kept', async ({ page, url }) => {
  await page.goto(url('/immersive.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(() => window.openListingPage());
  const listing = page.locator('pre.immersive-listing');
  await listing.waitFor();
  assert.equal(
    await listing.textContent(),
    ['def total(values):', '    result = 0', '    for value in values:', '        result += value', '', '    return result'].join('\n'),
  );
  const order = await page.evaluate(() =>
    [...document.querySelectorAll('.immersive-passages > *')].map((element) =>
      element.matches('pre') ? 'listing' : element.querySelector('.immersive-translation-text')?.textContent,
    ),
  );
  assert.deepEqual(order, ['第 1 段譯文。', 'listing', '第 2 段譯文。']);
  assert.equal(await listing.getAttribute('data-reading-kind'), 'original');
  assert.equal(await listing.getAttribute('translate'), 'no');
  const style = await listing.evaluate((element) => {
    const computed = getComputedStyle(element);
    return { whiteSpace: computed.whiteSpace, font: computed.fontFamily };
  });
  assert.equal(style.whiteSpace, 'pre');
  assert.match(style.font, /Mono|monospace/u);
});

test('the chapter text is justified; where two marks meet one takes half its width; a short Latin name stays on one line', async ({ page, url }) => {
  await open(page, url, 0);
  const set = await page.evaluate(() => {
    const passages = [...document.querySelectorAll('.immersive-translation-text')];
    const alignments = [...new Set(passages.map((passage) => getComputedStyle(passage).textAlign))];
    // Measured on unjustified lines: justification widens every gap between characters.
    for (const passage of passages) passage.style.textAlign = 'start';
    const halves = [...document.querySelectorAll('.immersive-translation-text .cjk-half')].map((mark) => ({
      mark: mark.textContent,
      next: mark.nextSibling?.textContent?.[0] ?? mark.parentElement.nextSibling?.textContent?.[0],
      ratio: mark.getBoundingClientRect().width / parseFloat(getComputedStyle(mark).fontSize),
    }));
    const kept = [...document.querySelectorAll('.immersive-translation-text .cjk-keep')].map((group) => ({
      text: group.textContent,
      lines: new Set([...group.getClientRects()].map((rect) => Math.round(rect.top))).size,
    }));
    return {
      alignments,
      halves,
      kept,
    };
  });
  assert.deepEqual(set.alignments, ['justify']);
  const beforeStop = set.halves.find((half) => half.mark === '）' && half.next === '。');
  assert.ok(beforeStop, `no "）。" pair set at half width: ${JSON.stringify(set.halves)}`);
  for (const half of set.halves) assert.ok(half.ratio > 0.4 && half.ratio < 0.6, `a half-width mark is ${half.ratio} em wide`);
  for (const name of ['（John Nash）', '（A Beautiful Mind）']) {
    const group = set.kept.find((entry) => entry.text === name);
    assert.deepEqual(group, { text: name, lines: 1 });
  }
});

test('the passage sheet sets its passage as the page does: justified, a short Latin name on one line', async ({ page, url }) => {
  await open(page, url, 0);
  await texts(page).first().click();
  const quote = passageSheet(page).locator('.immersive-passage-quote');
  await quote.waitFor();
  assert.equal(await quote.evaluate((box) => getComputedStyle(box).textAlign), 'justify');
  const name = quote.locator('.cjk-keep', { hasText: '（John Nash）' });
  assert.equal(await name.evaluate((group) => new Set([...group.getClientRects()].map((rect) => Math.round(rect.top))).size), 1);
});

test('where the engine does not trim them, the opening brackets that start a line are marked and set at half width', async ({ page, url }) => {
  await open(page, url, 0);
  const sweep = await page.evaluate(() => {
    const article = document.querySelector('article.immersive-translation');
    const edgeOf = (bracket) => {
      const block = bracket.closest('[data-reading-text]');
      return block.getBoundingClientRect().left + parseFloat(getComputedStyle(block).paddingLeft);
    };
    const wrong = [];
    let marked = 0;
    for (const passage of document.querySelectorAll('[data-reading-text]')) passage.style.textAlign = 'start';
    for (let width = 280; width <= 640; width += 8) {
      article.style.maxWidth = `${width}px`;
      window.markLineStartBrackets(article);
      for (const bracket of article.querySelectorAll('.cjk-open')) {
        const rect = bracket.getBoundingClientRect();
        const atStart = Math.abs(rect.left - edgeOf(bracket)) < 1;
        const isMarked = bracket.classList.contains('cjk-line-start');
        if (isMarked) marked += 1;
        const half = rect.width / parseFloat(getComputedStyle(bracket).fontSize);
        if (isMarked && (!atStart || half < 0.4 || half > 0.6)) wrong.push({ width, text: bracket.textContent, atStart, isMarked, half });
        if (atStart && !isMarked) {
          // Left whole only when, at half width, it would end the line before.
          bracket.classList.add('cjk-line-start');
          if (Math.abs(bracket.getBoundingClientRect().left - edgeOf(bracket)) < 1) wrong.push({ width, text: bracket.textContent, atStart, isMarked, half });
          bracket.classList.remove('cjk-line-start');
        }
      }
    }
    return { marked, wrong };
  });
  assert.ok(sweep.marked > 0, 'no width put an opening bracket at a line start');
  assert.deepEqual(sweep.wrong, []);
});
