// The file-saving road in the real program under Xvfb: the page calls `nativeShellBridge.invoke`
// and the save panel answers from the file named by QUILLMERE_TEST_SAVE_PANEL (test builds only).
//   node tests/desktop/save_file.test.mjs BUILT_PROGRAM [DIST_DIR]
import assert from 'node:assert/strict';
import { existsSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, after, before } from 'node:test';
import { startInFreshHome } from './freshHome.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-save-'));
const answerFile = join(workDir, 'save-panel.json');
const exportsDir = join(workDir, 'exports');
let app;

/** The reader's next choice in the save panel: a file, or null to cancel. */
const choose = (path) => writeFileSync(answerFile, JSON.stringify({ choose: path }));
/** The settings of every panel shown so far. */
const shown = () =>
  existsSync(`${answerFile}.log`)
    ? readFileSync(`${answerFile}.log`, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
    : [];
const saveFile = (args) => app.invoke('mac_native_request', { operation: 'saveFile', args });

before(async () => {
  mkdirSync(exportsDir);
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_SAVE_PANEL: answerFile } });
  await app.waitFor('window.nativeShellBridge');
});

after(async () => {
  await app?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('an unknown command is refused', async () => {
  assert.deepEqual(await app.invoke('mac_native_requests', { operation: 'saveFile', args: {} }), {
    ok: false,
    error: 'Command mac_native_requests not found',
  });
});

test('saveFile writes the chosen file and resolves with saved true', async () => {
  const target = join(exportsDir, 'chosen.md');
  choose(target);
  assert.deepEqual(await saveFile({ filename: ' notes.md\n', data: '# 筆記\n- 卡片 ✓\n' }), {
    ok: true,
    value: { saved: true },
  });
  assert.equal(readFileSync(target, 'utf8'), '# 筆記\n- 卡片 ✓\n');
  const panel = shown().at(-1);
  assert.equal(panel.title, '儲存 Quillmere 檔案');
  assert.equal(panel.suggestedName, 'notes.md');
  assert.equal(panel.canCreateFolders, true);
  assert.equal(panel.filter.contentType, 'text/markdown');
});

test('saving over a link to an existing file writes through it and keeps the file\'s mode', async () => {
  const real = join(exportsDir, 'kept.md');
  writeFileSync(real, 'old', { mode: 0o600 });
  const link = join(workDir, 'link-to-kept.md');
  symlinkSync(real, link);
  choose(link);
  assert.deepEqual(await saveFile({ filename: 'kept.md', data: '新的內容' }), { ok: true, value: { saved: true } });
  assert.ok(lstatSync(link).isSymbolicLink());
  assert.equal(readFileSync(real, 'utf8'), '新的內容');
  assert.equal(statSync(real).mode & 0o7777, 0o600);
});

test('a cancelled panel resolves with saved false', async () => {
  choose(null);
  assert.deepEqual(await saveFile({ filename: 'archive.json', data: '{}' }), { ok: true, value: { saved: false } });
  assert.equal(shown().at(-1).filter.contentType, 'application/json');
});

test('a name with a folder part is refused without a panel', async () => {
  const panels = shown().length;
  assert.deepEqual(await saveFile({ filename: 'exports/notes.md', data: 'x' }), {
    ok: false,
    error: { message: 'Invalid export file.', code: 'export_failed', userCancelled: false },
  });
  assert.equal(shown().length, panels);
});

test('an unknown operation and a missing operation are refused', async () => {
  const unknown = await app.invoke('mac_native_request', { operation: 'openFile', args: {} });
  assert.equal(unknown.ok, false);
  assert.equal(unknown.error.code, 'unsupported_operation');
  assert.deepEqual(await app.invoke('mac_native_request', { args: {} }), {
    ok: false,
    error:
      'invalid args `operation` for command `mac_native_request`: command mac_native_request missing required key operation',
  });
});
