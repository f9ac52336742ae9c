// Read-aloud in the real program under Xvfb, over the web view's own speech synthesis. The web
// view lists four English voices, each marked as served over the network although it speaks on
// the machine; the driver takes them as on-device voices inside the desktop window. The page gets
// the test's own bundle of read-aloud.
//   node tests/desktop/read-aloud.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import { startInFreshHome } from './freshHome.mjs';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-read-aloud-'));
let app;
/** Three chunks at 40 characters a chunk. */
const threeChunks = ['The first sentence is spoken aloud now. ', 'The second sentence follows after it. ', 'The third one ends the paragraph.'];

async function bundleReadAloud() {
  const result = await build({
    configFile: false,
    logLevel: 'warn',
    plugins: [react()],
    define: { __QUILLMERE_LOCAL_DEV__: 'false', 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry: join(repo, 'tests/desktop/readAloudUnderTest.ts'), formats: ['iife'], name: 'quillmereReadAloudUnderTest' },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((entry) => entry.output);
  return outputs.find((output) => output.type === 'chunk').code;
}

before(async () => {
  const bundle = await bundleReadAloud();
  app = await startInFreshHome({ built, workDir });
  await app.waitFor('document.readyState === "complete"');
  await app.execute(`${bundle}\nwindow.readAloud = quillmereReadAloudUnderTest; window.threeChunks = arguments[0]; return true;`, [threeChunks.join('')]);
});

after(async () => {
  await app?.close();
  rmSync(workDir, { recursive: true, force: true });
});

const statusTrail = () =>
  app.execute(`return window.reading.states.map((s) => s.status + (s.currentChunkIndex === null ? '' : ' ' + s.currentChunkIndex));`);

test('a zh-TW paragraph ends in local-voice-unavailable with nothing spoken', async () => {
  await app.execute(`window.reading = window.readAloud.startReading([{ id: 'p', text: '第一段譯文。' }], 'zh-TW', 4000); return true;`);
  await app.execute('return window.reading.play();');
  await app.waitFor(`window.reading.states.at(-1).status === 'error'`);
  const last = await app.execute(`const s = window.reading.states.at(-1); return { code: s.error.code, message: s.error.message, paragraph: s.currentParagraphId };`);
  assert.deepEqual(last, { code: 'local-voice-unavailable', message: '目前沒有可用的本機zh-TW語音。請在裝置語音設定安裝語音後再試。', paragraph: 'p' });
  assert.deepEqual(await app.execute('return window.readAloud.spoken;'), []);
});

test('the sheet shows that failure with "重試朗讀"', async () => {
  await app.execute(`window.readAloud.showSheet([{ id: 'p', text: '第一段譯文。' }], 'zh-TW'); return true;`);
  await app.waitFor(`document.querySelector('.read-aloud-main')`);
  await app.execute(`document.querySelector('.read-aloud-main').click(); return true;`);
  await app.waitFor(`document.querySelector('.read-aloud-error')`);
  const shown = await app.execute(
    `const alert = document.querySelector('.read-aloud-error'); return { text: alert.querySelector('p').textContent, retry: alert.querySelector('button').textContent };`,
  );
  assert.deepEqual(shown, { text: '目前沒有可用的本機zh-TW語音。請在裝置語音設定安裝語音後再試。', retry: '重試朗讀' });
  assert.deepEqual(await app.execute('return window.readAloud.spoken;'), []);
});

test('with an en-US voice, three chunks are spoken in order, then reading rests', async () => {
  await app.execute(`window.reading = window.readAloud.startReading([{ id: 'e', text: window.threeChunks }], 'en-US', 40); return true;`);
  await app.execute('window.reading.play(); return true;');
  await app.waitFor(`window.reading.states.at(-1).status === 'idle' && window.reading.states.length > 2`, 60_000).catch(async (error) => {
    throw new Error(`${error.message}: ${JSON.stringify(await statusTrail())} ${JSON.stringify(await app.execute('return window.readAloud.spoken;'))}`);
  });
  assert.deepEqual(await statusTrail(), ['idle', 'preparing 0', 'speaking 0', 'speaking 1', 'speaking 2', 'idle']);
  assert.deepEqual(await app.execute('return window.readAloud.spoken;'), threeChunks);
  await app.execute('return window.reading.close();');
});

test('a pause in chunk 1 speaks nothing more: the cancelled utterance ends without moving on', async () => {
  await app.execute(`window.readAloud.spoken.length = 0; window.reading = window.readAloud.startReading([{ id: 'e', text: window.threeChunks }], 'en-US', 40); return true;`);
  await app.execute('window.reading.play(); return true;');
  await app.waitFor(`window.reading.states.at(-1).status === 'speaking' && window.reading.states.at(-1).currentChunkIndex === 1`, 30_000);
  await app.execute('return window.reading.pause();');
  // Whatever would come next comes from the cancelled utterance's end: wait for it, and for the
  // task the driver settles it in, then for what that task started.
  await app.waitFor(`window.readAloud.finished.includes(${JSON.stringify(threeChunks[1])})`);
  await app.executeAsync('window.readAloud.afterQueuedTasks().then(arguments[0]);');
  assert.deepEqual(await statusTrail(), ['idle', 'preparing 0', 'speaking 0', 'speaking 1', 'paused 0']);
  assert.deepEqual(await app.execute('return window.readAloud.spoken;'), threeChunks.slice(0, 2));
});
