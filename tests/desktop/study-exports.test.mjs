// Chapter notes and the flashcard deck saved through the real program's save panel under Xvfb: the
// page calls the study exports, which go through `nativeShellBridge.invoke`, and the panel answers
// from the file named by QUILLMERE_TEST_SAVE_PANEL (test builds only).
//   node tests/desktop/study-exports.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bundleUnderTest } from './bundleUnderTest.mjs';
import { startInFreshHome } from './freshHome.mjs';
import { pollUntil } from './webdriver.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-study-exports-'));
const answerFile = join(workDir, 'save-panel.json');
const exportsDir = join(workDir, 'exports');
const documentId = '5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';
const time = '2026-01-01T00:00:00.000Z';
let app;

const choose = (path) => writeFileSync(answerFile, JSON.stringify({ choose: path }));
const panelsShown = () => (existsSync(`${answerFile}.log`) ? readFileSync(`${answerFile}.log`, 'utf8').split('\n').filter(Boolean).length : 0);

/** Runs `body` (an async function body over `study` and `args`) in the page and gives its value. */
const inPage = (body, args = []) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const study = window.quillmereStudyUnderTest;
     (async (args) => { ${body} })(arguments[0]).then(done, (error) => done({ thrown: String(error) }));`,
    [args],
  );

const cards = [
  { front: '#1 細胞\t膜', back: '選擇性\n通透 <b>&</b>', sourceExcerpt: 'Cell "membrane"\r\n', tags: ['Introduction to Psychology'] },
  { front: '粒線體', back: '能量\r工廠', tags: [] },
].map((card, n) => ({
  cardId: `8d4e5f60-7182-4d9e-bfa0-${String(n).padStart(12, '0')}`,
  documentId,
  pageIndex: n,
  evidenceBlockIds: [],
  repetitions: 0,
  intervalDays: 0,
  easeFactor: 2.5,
  createdAt: time,
  updatedAt: time,
  ...card,
}));

before(async () => {
  mkdirSync(exportsDir);
  const bundle = await bundleUnderTest('tests/desktop/studyExportsUnderTest.ts', 'quillmereStudyUnderTest');
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_SAVE_PANEL: answerFile } });
  await app.waitFor('window.nativeShellBridge');
  await app.execute(`${bundle}\nwindow.quillmereStudyUnderTest = quillmereStudyUnderTest; return true;`);
});

after(async () => {
  await app?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('chapter notes saved through the panel equal the exported text byte for byte', async () => {
  const target = join(exportsDir, 'notes.md');
  choose(target);
  const chapter = {
    chapterId: 'c1', documentId, title: 'Ch 1: 細胞', pageStart: 0, pageEnd: 3, modelId: 'm', provider: 'p',
    sections: [{ sectionId: 's0', heading: '膜', originalText: `${'a'.repeat(279)}\u{1D44E}b`, translatedText: '細胞膜\n選擇性通透', evidenceBlockIds: [] }],
    verificationStatus: 'verified', createdAt: time, updatedAt: time,
  };
  const { text, name, result } = await inPage(
    `const text = study.exportChapterMarkdown(args.title, args, [{ sourceTerm: 'A|B', targetTerm: '甲\\n乙' }]);
     const name = study.chapterMarkdownFileName(args.title);
     return { text, name, result: await study.save(text, name, study.chapterMarkdownType) };`,
    chapter,
  );
  assert.equal(name, 'Ch_1__細胞_精讀筆記.md');
  assert.deepEqual(result, { outcome: 'download' });
  assert.deepEqual(readFileSync(target), Buffer.from(text, 'utf8'));
});

test('the deck saved through the panel equals the exported text byte for byte', async () => {
  const target = join(exportsDir, 'deck.txt');
  choose(target);
  const { text, result } = await inPage(
    `const text = study.exportAnkiDeck(args);
     return { text, result: await study.save(text, study.ankiDeckFileName(), study.ankiDeckType) };`,
    cards,
  );
  assert.deepEqual(result, { outcome: 'download' });
  assert.deepEqual(readFileSync(target), Buffer.from(text, 'utf8'));
  assert.equal(text.split('\n').length, 5);
});

test('a cancelled panel gives "cancelled", and the review dialog shows no message', async () => {
  choose(null);
  assert.deepEqual(await inPage(`return study.save('x', 'cancelled.txt', 'text/plain');`), { outcome: 'cancelled' });
  const before = panelsShown();
  await inPage(
    `study.mountReview(args);
     const exportButton = () => [...document.querySelectorAll('button')].find((button) => button.textContent === '匯出至 Anki');
     while (!exportButton()) await new Promise((resolve) => requestAnimationFrame(resolve));
     exportButton().click();`,
    cards,
  );
  await pollUntil(() => panelsShown() !== before, { what: 'the save panel' });
  assert.equal(panelsShown(), before + 1);
  // The program answers one save panel after the other: once a second save has its answer, the
  // dialog has had the first, and after a task and two frames the page shows what it made of it.
  assert.deepEqual(
    await inPage(`const second = await study.save('x', 'second.txt', 'text/plain');
      await new Promise((resolve) => setTimeout(resolve, 0));
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return second;`),
    { outcome: 'cancelled' },
  );
  assert.equal(panelsShown(), before + 2);
  assert.equal(await app.execute(`return document.body.textContent.includes('匯出失敗');`), false);
});

test('a lone surrogate is saved as U+FFFD', async () => {
  const target = join(exportsDir, 'lone.md');
  choose(target);
  assert.deepEqual(await inPage(`return study.save('a\\uD835b', 'lone.md', 'text/markdown');`), { outcome: 'download' });
  assert.equal(readFileSync(target, 'utf8'), 'a\uFFFDb');
});

test('text over 20 MiB fails with export_failed and shows no panel', async () => {
  choose(join(exportsDir, 'large.txt'));
  const before = panelsShown();
  const result = await inPage(`return study.save('x'.repeat(20 * 1024 * 1024 + 1), 'large.txt', 'text/plain');`);
  assert.equal(result.code, 'export_failed');
  assert.equal(panelsShown(), before);
  assert.equal(existsSync(join(exportsDir, 'large.txt')), false);
});
