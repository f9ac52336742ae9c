// Shared by the scripts that photograph the real window (the README's screenshots and the gallery
// of every screen): an X screen of their own whose pixels they read, the stand-ins on the loopback
// addresses a development front end talks to, a fresh start of the program on that screen, and a
// checked shot of the window as the reader sees it, the window's own buttons included.
// The shots are read from the screen's frame buffer rather than asked of WebKitWebDriver: its
// screenshot command can wait forever for a frame on a busy machine.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { CJK_GLYPHS_DRAWN } from './cjkGlyphs.mjs';
import { startInFreshHome } from './freshHome.mjs';
import { distinctColours, writePng } from './pngImage.mjs';
import { pollUntil } from './webdriver.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { createTranslationStandIn } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const desktopOrigin = 'quillmere-app://localhost';
/** The stand-in's one e-mail account. */
export const standInAccount = { email: 'reader@quillmere.test', password: 'quillmere-stand-in', fullName: '林書芬' };

/**
 * Runs this script again in a network namespace of its own, where nothing off the machine can be
 * reached (a shipped front end would call the hosted services); gives the run's exit status. Where the system allows no such namespace (not root, or no
 * `unshare`), gives undefined and the script runs here.
 */
export function rerunInOwnNetwork() {
  if (process.env.QUILLMERE_OWN_NETWORK === '1' || process.getuid?.() !== 0) return undefined;
  if (spawnSync('unshare', ['--net', 'true']).status !== 0) return undefined;
  const script = [process.execPath, ...process.execArgv, ...process.argv.slice(1)];
  const run = spawnSync('unshare', ['--net', 'sh', '-c', 'ip link set lo up && exec "$@"', 'sh', ...script], {
    stdio: 'inherit',
    env: { ...process.env, QUILLMERE_OWN_NETWORK: '1' },
  });
  return run.status ?? 1;
}

/**
 * Starts an Xvfb screen of `width`×`height` on a free display, its frame buffer kept in a file
 * (an XWD image that the server draws into). `close()` ends it.
 */
export async function startScreen({ width = 1600, height = 1000 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'quillmere-screen-'));
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-fbdir', dir, '-nolisten', 'tcp', '-nocursor'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let said = '';
  let log = '';
  server.stdio[3].on('data', (chunk) => (said += chunk));
  server.stderr.on('data', (chunk) => (log += chunk));
  const display = await pollUntil(() => (/^\d+\n/.test(said) ? `:${said.trim()}` : server.exitCode !== null ? Promise.reject(new Error(log)) : undefined), {
    what: 'Xvfb to name its display',
    explain: () => log,
  });
  return {
    display,
    width,
    height,
    framebuffer: join(dir, 'Xvfb_screen0'),
    async close() {
      if (server.exitCode === null) {
        const ended = new Promise((resolve) => server.once('exit', resolve));
        server.kill();
        await ended;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** The pixels of `rect` on the screen whose frame buffer is `framebuffer`, as RGB rows. */
function readScreen(framebuffer, { x, y, width, height }) {
  const file = readFileSync(framebuffer);
  const field = (index) => file.readUInt32BE(index * 4);
  const [headerSize, format, depth, screenWidth, screenHeight] = [field(0), field(2), field(3), field(4), field(5)];
  const [byteOrder, bitsPerPixel, bytesPerLine, colours] = [field(7), field(11), field(12), field(19)];
  if (format !== 2 || depth !== 24 || bitsPerPixel !== 32 || byteOrder !== 0) {
    throw new Error(`unexpected frame buffer: format ${format}, depth ${depth}, ${bitsPerPixel} bits, byte order ${byteOrder}`);
  }
  assert.ok(x >= 0 && y >= 0 && x + width <= screenWidth && y + height <= screenHeight, `the window ${JSON.stringify({ x, y, width, height })} is not all on the screen`);
  const start = headerSize + colours * 12;
  const pixels = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; row += 1) {
    for (let column = 0; column < width; column += 1) {
      const from = start + (y + row) * bytesPerLine + (x + column) * 4;
      const to = (row * width + column) * 3;
      pixels[to] = file[from + 2];
      pixels[to + 1] = file[from + 1];
      pixels[to + 2] = file[from];
    }
  }
  return { width, height, channels: 3, pixels };
}

/**
 * Starts the translation stand-in (rendering translations with `translate` when given; and with
 * `auth`, the authentication stand-in holding `standInAccount` under the public key `anonKey`) on
 * free loopback ports, which a test build hands to its page, then a copy of `built` in the fresh
 * home `workDir` on an X screen of its own. `close()` ends them all; `translation` is the
 * translation stand-in, for scripting its answers.
 */
export async function startWithStandIns({ built, workDir, auth = false, anonKey = config.localDevelopment.authAnonKey, translate }) {
  const servers = [];
  let app;
  let screen;
  let translation;
  const close = async () => {
    await app?.close();
    await Promise.all(servers.map((server) => server.close().catch(() => undefined)));
    await screen?.close();
  };
  try {
    const env = {};
    translation = createTranslationStandIn({ allowedOrigins: [desktopOrigin], translate });
    servers.push(await listenOnLoopback(translation.handle, '127.0.0.1', 0));
    env.QUILLMERE_TEST_TRANSLATION_SERVICE_URL = servers[0].url;
    if (auth) {
      const authStandIn = createAuthStandIn({
        anonKey,
        redirectTargets: [`${config.identifier}://auth/callback`],
        allowedOrigins: [desktopOrigin],
        accounts: [standInAccount],
      });
      servers.push(await listenOnLoopback(authStandIn.handle, '127.0.0.1', 0));
      env.QUILLMERE_TEST_AUTH_SERVICE_URL = servers[1].url;
    }
    screen = await startScreen();
    app = await startInFreshHome({ built, workDir, env: { ...env, DISPLAY: screen.display, XAUTHORITY: '' } });
  } catch (error) {
    await close();
    throw error;
  }
  return { app, screen, close, translation };
}

/**
 * Waits until the page has its fonts, its images, no transition or animation that ends (a
 * spinner's never does) and no scrolling under way (nothing scrolled between two frames).
 */
export async function settle(app) {
  await app.executeAsync(`const done = arguments[0];
    const ending = () => document.getAnimations().filter((animation) => animation.playState === 'running' && animation.effect?.getComputedTiming().endTime !== Infinity);
    const images = () => [...document.images].filter((image) => !image.complete);
    const scrolled = () => JSON.stringify([...document.querySelectorAll('*')].filter((e) => e.scrollTop || e.scrollLeft).map((e) => [e.scrollTop, e.scrollLeft]));
    const twoFrames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    (async () => {
      await document.fonts.ready;
      for (let round = 0; round < 100; round += 1) {
        if (ending().length > 0 || images().length > 0) {
          await Promise.all([...ending().map((animation) => animation.finished.catch(() => undefined)), ...images().map((image) => image.decode().catch(() => undefined))]);
          continue;
        }
        const before = scrolled();
        await twoFrames();
        if (scrolled() === before) break;
      }
      done();
    })();`);
}

/**
 * The window on `screen` as PNG bytes once settled, checked to hold the page and not to be one flat
 * colour (with `chinese`, also that the page draws Chinese with real glyphs rather than boxes).
 */
export async function windowShot(app, screen, name, { chinese = false } = {}) {
  await settle(app);
  const [rect, [innerWidth, innerHeight]] = [await app.windowRect(), await app.execute('return [window.innerWidth, window.innerHeight];')];
  assert.ok(rect.width >= innerWidth && rect.height >= innerHeight, `${name}: the window is smaller than its page`);
  const image = readScreen(screen.framebuffer, rect);
  assert.ok(distinctColours(image) > 8, `${name}: the shot is one flat colour`);
  if (chinese) assert.equal(await app.execute(CJK_GLYPHS_DRAWN), true, `${name}: Chinese draws as boxes`);
  return writePng(image);
}

/** Where the window of the X screen `display` whose role is `role` stands; undefined when there is none. */
function topLevelRect(display, role) {
  const x = (tool, args) => execFileSync(tool, ['-display', display, ...args], { encoding: 'utf8' });
  const ids = [...x('xwininfo', ['-root', '-children']).matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((match) => match[1]);
  const id = ids.find((candidate) => x('xprop', ['-id', candidate, 'WM_WINDOW_ROLE']).includes(`"${role}"`));
  if (!id) return undefined;
  const info = x('xwininfo', ['-id', id]);
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
}

/**
 * The window on `screen` together with the GTK file dialog standing over it (a save panel), as
 * PNG bytes once settled; fails when no such dialog comes.
 */
export async function windowWithDialogShot(app, screen, name) {
  await settle(app);
  const rect = await app.windowRect();
  const dialog = await pollUntil(() => topLevelRect(screen.display, 'GtkFileChooserDialog'), { what: `${name}: a file dialog over the window` });
  const left = Math.max(0, Math.min(rect.x, dialog.x));
  const top = Math.max(0, Math.min(rect.y, dialog.y));
  const right = Math.min(screen.width, Math.max(rect.x + rect.width, dialog.x + dialog.width));
  const bottom = Math.min(screen.height, Math.max(rect.y + rect.height, dialog.y + dialog.height));
  const image = readScreen(screen.framebuffer, { x: left, y: top, width: right - left, height: bottom - top });
  assert.ok(distinctColours(image) > 8, `${name}: the shot is one flat colour`);
  return writePng(image);
}

/**
 * Whether the window buttons are drawn over the page, once settled: the corner the page leaves free
 * for them ("--window-controls-width" by "--window-controls-height") is not one flat colour.
 */
export async function windowButtonsDrawn(app, screen) {
  await settle(app);
  const rect = await app.windowRect();
  const [width, height] = await app.execute(`const root = getComputedStyle(document.documentElement);
    return ['--window-controls-width', '--window-controls-height'].map((name) => Math.round(parseFloat(root.getPropertyValue(name))));`);
  return distinctColours(readScreen(screen.framebuffer, { x: rect.x, y: rect.y, width, height })) > 1;
}

/** Presses the first enabled button whose text is `text`; false when there is none. */
export const clickButton = (app, text) =>
  app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     button?.click();
     return Boolean(button);`,
    [text],
  );
