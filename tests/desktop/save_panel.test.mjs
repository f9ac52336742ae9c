// The real GTK save panel of the real program under Xvfb: asked for by the page, it opens modal
// and transient for the main window, so it can never open behind it, and in the dark variant of
// the GTK theme under the page's night theme. The X server's own window properties are read with
// xprop.
//   node tests/desktop/save_panel.test.mjs BUILT_PROGRAM [DIST_DIR]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startInFreshHome } from './freshHome.mjs';
import { pollUntil } from './webdriver.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-save-panel-'));
let app;

const x = (tool, args) => execFileSync(tool, args, { encoding: 'utf8' });

/** Every top-level X window with its role, the window it stands over, and its states. */
function topLevelWindows() {
  const ids = [...x('xwininfo', ['-root', '-children']).matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  return ids.map((id) => {
    const props = x('xprop', ['-id', id, 'WM_WINDOW_ROLE', 'WM_TRANSIENT_FOR', '_NET_WM_STATE', '_GTK_THEME_VARIANT']);
    return {
      id: Number(id),
      role: props.match(/WM_WINDOW_ROLE\(STRING\) = "([^"]*)"/)?.[1],
      over: Number(props.match(/WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/)?.[1] ?? 0),
      states: props.match(/_NET_WM_STATE\(ATOM\) = (.*)/)?.[1].split(', ') ?? [],
      variant: props.match(/_GTK_THEME_VARIANT\(UTF8_STRING\) = "([^"]*)"/)?.[1],
    };
  });
}

before(async () => {
  app = await startInFreshHome({ built, workDir, env: { GSETTINGS_BACKEND: 'memory' } });
  await app.waitFor('window.nativeShellBridge');
});

after(async () => {
  await app?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('the save panel opens modal and transient for the main window, dark under the night theme', async () => {
  await app.execute(`document.documentElement.setAttribute('data-theme', 'night'); return true;`);
  // The call stays open while the panel is; the session's end closes both.
  await app.execute(`window.nativeShellBridge.invoke('mac_native_request',
    { operation: 'saveFile', args: { filename: 'notes.md', data: '# 筆記' } }); return true;`);
  const panel = await pollUntil(() => topLevelWindows().find((w) => w.role === 'GtkFileChooserDialog'), { what: 'the save panel' });
  assert.ok(panel, 'no save panel appeared');
  const main = topLevelWindows().find((w) => w.role === 'main');
  assert.ok(main, 'no main window');
  assert.equal(panel.over, main.id);
  assert.ok(panel.states.includes('_NET_WM_STATE_MODAL'), panel.states.join(' '));
  assert.equal(panel.variant, 'dark');
});
