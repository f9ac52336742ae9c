import assert from 'node:assert/strict';
import { test, waitInPage } from './harness.mjs';

/**
 * A stand-in for the page's speech synthesis, for chunking and rate: one local "zh-TW" voice;
 * every utterance is logged and ends when the test calls `endUtterance()`; `cancel()` ends the
 * utterance being spoken with `end`, as the desktop window's engine does.
 */
function fakeSpeech() {
  const log = [];
  let speaking;
  class Utterance {
    constructor(text) {
      this.text = text;
      this.voice = null;
      this.lang = '';
      this.rate = 1;
    }
  }
  const voice = { name: 'stand-in', lang: 'zh-TW', localService: true, default: true, voiceURI: 'stand-in' };
  const finish = () => {
    const current = speaking;
    speaking = undefined;
    current?.onend?.();
  };
  const synthesis = {
    get speaking() {
      return speaking !== undefined;
    },
    pending: false,
    getVoices: () => [voice],
    speak(utterance) {
      log.push({ text: utterance.text, rate: utterance.rate, voice: utterance.voice?.name });
      speaking = utterance;
    },
    cancel() {
      log.push('cancel');
      finish();
    },
    addEventListener() {},
    removeEventListener() {},
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synthesis, configurable: true });
  window.SpeechSynthesisUtterance = Utterance;
  window.speechLog = log;
  window.endUtterance = finish;
}

const words = (count) => Array.from({ length: count }, (_, i) => `w${String(i).padStart(3, '0')}`).join(' ');
/** 10,000 spaced characters: three chunks. */
const long = { id: '0:0', text: `${'字字字字 '.repeat(2_000)}`, label: '譯文 · 第 1 頁' };
const short = { id: '0:1', text: '第二段。' };

async function open(page, url, paragraphs, { fake = true } = {}) {
  if (fake) await page.addInitScript(fakeSpeech);
  await page.goto(url('/readAloud.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate((list) => window.showReadAloud(list), paragraphs);
  await page.waitForSelector('.read-aloud-sheet');
}

const spoken = (page) => page.evaluate(() => window.speechLog.filter((entry) => entry !== 'cancel'));
const cancels = (page) => page.evaluate(() => window.speechLog.filter((entry) => entry === 'cancel').length);
const main = (page) => page.locator('.read-aloud-main');

test('the real speech synthesis of this browser gives the clear error state with a retry', async ({ page, url }) => {
  await open(page, url, [short], { fake: false });
  await main(page).click();
  const alert = page.getByRole('alert');
  await alert.waitFor();
  assert.equal(await alert.locator('p').textContent(), '目前沒有可用的本機zh-TW語音。請在裝置語音設定安裝語音後再試。');
  assert.equal(await alert.getByRole('button').textContent(), '重試朗讀');
  assert.equal(await main(page).textContent(), '再次朗讀');
});

test('a long paragraph goes chunk by chunk; a pause resumes from its first chunk', async ({ page, url }) => {
  await open(page, url, [long, short]);
  assert.equal(await page.getByText('較長段落會分段播放，內容完整保留。').count(), 1);
  await main(page).click();
  await page.getByText('分段 1 / 3').waitFor();
  await page.evaluate(() => window.endUtterance());
  await page.getByText('分段 2 / 3').waitFor();
  assert.deepEqual((await spoken(page)).map((entry) => [entry.text.length <= 4_000, entry.voice]), [[true, 'stand-in'], [true, 'stand-in']]);
  assert.equal(await main(page).textContent(), '暫停');
  await main(page).click();
  await waitInPage(page, () => document.querySelector('.read-aloud-main')?.textContent === '從這段繼續', undefined, 'not paused');
  assert.equal(await page.locator('.read-aloud-current button').first().textContent(), '從這段繼續');
  const before = (await spoken(page)).length;
  await main(page).click();
  await page.getByText('分段 1 / 3').waitFor();
  const after = await spoken(page);
  assert.equal(after.length, before + 1);
  assert.equal(after.at(-1).text, after[0].text, 'resumes from the first chunk');
});

test('a rate change while speaking starts the paragraph again at the new rate', async ({ page, url }) => {
  await open(page, url, [long]);
  await main(page).click();
  await page.evaluate(() => window.endUtterance());
  await page.getByText('分段 2 / 3').waitFor();
  await page.getByLabel('語速').selectOption('1.5');
  await page.getByText('分段 1 / 3').waitFor();
  const log = await spoken(page);
  assert.deepEqual(log.map((entry) => entry.rate), [1, 1, 1.5]);
  assert.equal(log[2].text, log[0].text);
});

test('61 paragraphs show 30 at a time with their ranges', async ({ page, url }) => {
  const many = Array.from({ length: 61 }, (_, i) => ({ id: `p${i}`, text: `段落 ${i + 1}` }));
  await open(page, url, many);
  const nav = page.getByRole('navigation', { name: '朗讀段落導覽' });
  const range = () => nav.locator('span').textContent();
  assert.equal(await range(), '1–30 / 61 段');
  assert.equal(await nav.getByRole('button', { name: '上一組段落' }).isDisabled(), true);
  await nav.getByRole('button', { name: '下一組段落' }).click();
  assert.equal(await range(), '31–60 / 61 段');
  await nav.getByRole('button', { name: '下一組段落' }).click();
  assert.equal(await range(), '61–61 / 61 段');
  assert.equal(await nav.getByRole('button', { name: '下一組段落' }).isDisabled(), true);
  assert.equal(await page.locator('.read-aloud-paragraphs li').count(), 1);
  assert.equal(await page.locator('.read-aloud-label').textContent(), '第 61 段');
});

test('"回到原文" stops reading and hands the paragraph back', async ({ page, url }) => {
  await open(page, url, [long, short]);
  await main(page).click();
  await page.getByText('分段 1 / 3').waitFor();
  await page.getByRole('button', { name: '回到原文' }).nth(1).click();
  await waitInPage(page, () => window.pageEvents.includes('jump 0:1'), undefined, 'no jump');
  await waitInPage(page, () => document.querySelector('.read-aloud-main')?.textContent === '開始朗讀', undefined, 'still reading');
  assert.equal(await page.locator('.read-aloud-current').count(), 0);
});

test('closing the sheet cancels speech', async ({ page, url }) => {
  await open(page, url, [long]);
  await main(page).click();
  await page.getByText('分段 1 / 3').waitFor();
  const cancelled = await cancels(page);
  await page.getByRole('button', { name: '關閉朗讀' }).click();
  await waitInPage(page, () => window.pageEvents.includes('closed'), undefined, 'not closed');
  await waitInPage(page, (n) => window.speechLog.filter((entry) => entry === 'cancel').length > n, cancelled, 'speech not cancelled');
  assert.equal((await spoken(page)).length, 1, 'the cancelled utterance does not lead to the next chunk');
});

test('a paragraph list that grows while speaking does not interrupt', async ({ page, url }) => {
  await open(page, url, [long]);
  await main(page).click();
  await page.getByText('分段 1 / 3').waitFor();
  const cancelled = await cancels(page);
  await page.evaluate((list) => window.setParagraphs(list), [long, short, { id: '1:0', text: '新的一頁。' }]);
  await page.locator('.read-aloud-paragraphs li').nth(2).waitFor();
  assert.equal(await cancels(page), cancelled);
  await page.evaluate(() => window.endUtterance());
  await page.getByText('分段 2 / 3').waitFor();
  assert.equal((await spoken(page)).length, 2);
});

test('the speed, the main button and stop stand on one line at one height', async ({ page, url }) => {
  await open(page, url, [short]);
  // Each control's bottom edge and height, select, main button, stop.
  const edges = await page.evaluate(() =>
    ['.read-aloud-controls select', '.read-aloud-main', '.read-aloud-controls > button:not(.read-aloud-main)'].map((selector) => {
      const box = document.querySelector(selector).getBoundingClientRect();
      return `bottom ${Math.round(box.bottom)}, height ${Math.round(box.height)}`;
    }),
  );
  assert.deepEqual(edges, [edges[1], edges[1], edges[1]]);
});
