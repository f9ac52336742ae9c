import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test, waitForPageAnswer, waitInPage } from './harness.mjs';

const dialog = (page) => page.locator('[role="dialog"]');
const cardLabel = (page) => page.locator('.review-card').getAttribute('aria-label');
const counter = (page) => page.locator('.review-hint', { hasText: /^卡片 / }).textContent();

async function openReview(page, url, query = '') {
  await page.goto(url(`/study.html?view=review${query}`));
  await page.waitForSelector('.review-card');
}

test('Space by its code flips and unflips without scrolling, once when the flip button has focus', async ({ page, url }) => {
  await openReview(page, url);
  const scrolled = () => page.evaluate(() => [window.scrollY, document.querySelector('.study-dialog').scrollTop]);
  await page.keyboard.press('Space');
  assert.equal(await cardLabel(page), '複習答案與來源');
  await page.keyboard.press('Space');
  assert.equal(await cardLabel(page), '複習問題');
  assert.deepEqual(await scrolled(), [0, 0]);
  await page.focus('.review-flip');
  await page.keyboard.press('Space');
  assert.equal(await cardLabel(page), '複習答案與來源');
  await page.keyboard.press('Space');
  assert.equal(await cardLabel(page), '複習問題');
  await page.focus('text=下一張');
  await page.keyboard.press('Space');
  assert.equal(await cardLabel(page), '複習答案與來源');
  assert.equal(await counter(page), '卡片 1 / 3');
}, { viewport: { width: 800, height: 420 } });

test('number keys rate only when flipped; arrows move and stop at the ends', async ({ page, url }) => {
  await openReview(page, url, '&cards=3');
  await page.keyboard.press('1');
  assert.equal(await page.evaluate(() => window.studyPage.saves.length), 0);
  await page.keyboard.press('ArrowLeft');
  assert.equal(await counter(page), '卡片 1 / 3');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await counter(page), '卡片 3 / 3');
  assert.equal(await page.locator('text=下一張').isDisabled(), true);
  await page.keyboard.press('Space');
  await page.keyboard.press('3');
  await waitInPage(page, () => window.studyPage.saves.length === 1, undefined, 'the rating was not saved');
  assert.equal(await counter(page), '卡片 1 / 2');
  assert.equal(await cardLabel(page), '複習問題');
});

test('keys are ignored while a text field has the focus', async ({ page, url }) => {
  await openReview(page, url);
  await page.evaluate(() => {
    const field = document.createElement('textarea');
    field.id = 'typing';
    document.querySelector('[role="dialog"]').append(field);
    field.focus();
  });
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowRight');
  assert.equal(await cardLabel(page), '複習問題');
  assert.equal(await counter(page), '卡片 1 / 3');
  assert.equal(await page.inputValue('#typing'), ' ');
});

test('with the save held, the next rating hits the next card', async ({ page, url }) => {
  await openReview(page, url, '&hold');
  for (const expected of ['正面 1', '正面 2']) {
    assert.equal(await page.locator('.review-face').textContent(), expected);
    await page.keyboard.press('Space');
    await page.keyboard.press('3');
  }
  const saves = await page.evaluate(() => window.studyPage.saves.map((list) => list.map((card) => card.repetitions)));
  assert.deepEqual(saves, [[1, 0, 0], [1, 1, 0]]);
  await page.evaluate(() => window.studyPage.releaseSaves());
  await waitForPageAnswer(
    page,
    async () => (await window.studyPage.storedCards()).map((card) => card.repetitions).join() === '1,1,0',
    undefined,
    'both ratings were not stored',
  );
  assert.equal(await page.locator('text=今日待複習 (1)').count(), 1);
});

test('a rating whose save fails shows its card again as not saved; the retry saves it and moves on', async ({ page, url }) => {
  await openReview(page, url, '&failSaves=1');
  await page.keyboard.press('Space');
  await page.keyboard.press('3');
  const notice = page.getByRole('alert').filter({ hasText: '這次評分沒有保存，卡片仍待複習。' });
  await notice.waitFor();
  assert.equal(await counter(page), '卡片 1 / 3');
  assert.equal(await cardLabel(page), '複習答案與來源');
  assert.equal(await page.locator('.review-face').textContent(), '背面 1');
  assert.equal(await page.locator('text=今日待複習 (3)').count(), 1);
  assert.deepEqual(await page.evaluate(async () => (await window.studyPage.storedCards()).map((card) => card.repetitions)), [0, 0, 0]);
  await page.getByRole('button', { name: '重新保存評分' }).click();
  await waitForPageAnswer(
    page,
    async () => (await window.studyPage.storedCards()).map((card) => card.repetitions).join() === '1,0,0',
    undefined,
    'the retried rating was not stored',
  );
  await page.locator('text=今日待複習 (2)').waitFor();
  assert.equal(await notice.count(), 0);
  assert.equal(await counter(page), '卡片 1 / 2');
  assert.equal(await page.locator('.review-face').textContent(), '正面 2');
});

test('"匯出至 Anki" in "due" downloads the whole deck', async ({ page, url }) => {
  await openReview(page, url, '&cards=4&notDue=3');
  assert.equal(await page.locator('text=今日待複習 (1)').count(), 1);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=匯出至 Anki')]);
  assert.equal(download.suggestedFilename(), `Quillmere_Anki_Deck_${new Date().toISOString().slice(0, 10)}.txt`);
  const lines = readFileSync(await download.path(), 'utf8').split('\n');
  assert.deepEqual(lines.slice(0, 3), ['#separator:tab', '#html:true', '#tags column:3']);
  assert.equal(lines.length, 3 + 4);
  assert.equal(lines[3], '正面 1\t背面 1<br><small style="color:#64748b">依據：原文 1</small>\t第一章_細胞');
});

test('a quiz of 16 long Chinese questions saves under its key and resumes at its saved question', async ({ page, url }) => {
  await page.goto(url('/study.html?view=quiz&questions=16&long'));
  await page.waitForSelector('.quiz-option');
  for (let n = 0; n < 2; n += 1) {
    await page.locator('.quiz-option').nth(n % 4).click();
    await page.click('text=下一題');
  }
  await waitForPageAnswer(
    page,
    async () => (await window.studyPage.storedProgress())?.progress.currentIndex === 2,
    undefined,
    'the progress was not stored',
  );
  const stored = await page.evaluate(async () => {
    const record = await window.studyPage.storedProgress();
    return { key: record.key, expected: window.studyPage.quizKey, answers: record.progress.answers };
  });
  assert.equal(stored.key, stored.expected);
  assert.ok(stored.key.length > 16 * (600 + 1600 + 1000) * 9);
  assert.deepEqual(stored.answers, { 0: { selected: 0, isCorrect: true }, 1: { selected: 1, isCorrect: true } });
  await page.reload();
  await page.waitForSelector('text=第 3 題 / 共 16 題');
});

test('a quiz whose stored progress could not be read takes no answer until a retry reads it', async ({ page, url }) => {
  await page.goto(url('/study.html?view=quiz'));
  await page.locator('.quiz-option').nth(0).click();
  await page.click('text=下一題');
  await waitForPageAnswer(page, async () => (await window.studyPage.storedProgress())?.progress.currentIndex === 1, undefined, 'the progress was not stored');
  await page.goto(url('/study.html?view=quiz&loadFails'));
  await page.waitForSelector('[role="alert"]:has-text("無法讀取先前的作答進度，請重試後再作答。")');
  assert.equal(await page.locator('.quiz-option:disabled').count(), 4);
  await page.click('text=重新讀取進度');
  await page.waitForSelector('text=第 2 題 / 共 8 題');
  assert.equal(await page.locator('[role="alert"]').count(), 0);
  assert.deepEqual(await page.evaluate(async () => (await window.studyPage.storedProgress()).progress.answers), { 0: { selected: 0, isCorrect: true } });
});

test('"加入複習" stays active after a failed add and marks the card once the add resolved', async ({ page, url }) => {
  await page.goto(url('/study.html?view=quiz&addFails'));
  await page.locator('.quiz-option').nth(1).click();
  await page.waitForSelector('text= 再看一次這個觀念');
  const add = page.locator('button', { hasText: '加入複習' });
  await add.click();
  await waitInPage(page, () => [...document.querySelectorAll('button')].some((b) => b.textContent === '加入複習' && !b.disabled), undefined, 'the button did not come back');
  await add.click();
  await page.waitForSelector('button:has-text("已加入複習"):disabled');
  assert.deepEqual(await page.evaluate(() => window.pageEvents), ['add:【測驗複習】第 1 題問什麼？']);
});

test('a study refused to a signed-out reader says so beside the card and offers sign-in, not another generation', async ({ page, url }) => {
  await openReview(page, url, '&cards=1&studyError=sign-in');
  const notice = page.locator('.sign-in-notice');
  assert.equal(await notice.getAttribute('role'), 'alert');
  assert.match(await notice.textContent(), /^記憶卡產生失敗，請重試。目前沒有登入帳號；登入後即可使用雲端 AI 產生這些內容。登入$/);
  assert.equal(await page.locator('.study-failure').count(), 0);
  assert.equal(await counter(page), '卡片 1 / 1');
  await notice.getByRole('button', { name: '登入', exact: true }).click();
  await waitInPage(page, () => window.pageEvents.includes('sign-in'), undefined, 'sign-in was not asked for');
});
