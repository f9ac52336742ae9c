// Drives the real desktop program through WebKitWebDriver (test builds allow automation when the
// program is started with "--automation"). Use under Xvfb:
//
//   const app = await startApp({ binary });
//   await app.waitFor('document.querySelector("main.app-shell") !== null');
//   const reply = await app.invoke('mac_native_request', { operation: 'x', args: {} });
//   await app.close();
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { hangLimits, scaledLimitMs } from '../../tools/testTimeScale.ts';

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The one way desktop tests wait: calls `check` (which may be async) every 100 ms until it gives a
 * truthy value, and returns that value. The limit only guards against a hang: at least the desktop
 * wait limit, stretched by QUILLMERE_TEST_TIME_SCALE. On running out it fails with `what`, and
 * with `explain()`'s text when given (what the page showed instead).
 */
export async function pollUntil(check, { what = 'the condition', waitMs = 0, explain } = {}) {
  const limitMs = scaledLimitMs(Math.max(waitMs, hangLimits.desktopWaitMs));
  const until = Date.now() + limitMs;
  let lastError;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > until) {
      const detail = explain ? await Promise.resolve().then(explain).catch((error) => `(${error})`) : lastError ? String(lastError) : '';
      throw new Error(`timed out after ${limitMs} ms waiting for ${what}${detail ? `: ${detail}` : ''}`);
    }
    await sleep(100);
  }
}

/**
 * Starts WebKitWebDriver and a session on `binary`. `cwd` and `env` are the driver's, which the
 * program inherits.
 */
export async function startApp({ binary, cwd = process.cwd(), env = process.env, timeoutMs }) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--host=127.0.0.1`, `--port=${port}`], {
    cwd,
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr.on('data', (chunk) => (driverLog += chunk));
  const base = `http://127.0.0.1:${port}`;

  // A command that gets no answer fails on its own, naming itself, within the scaled hang limit
  // (fetch's own limit would only end it after five minutes, without saying which command hung).
  const requestLimitMs = scaledLimitMs(2 * hangLimits.desktopWaitMs);
  async function request(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(requestLimitMs),
    }).catch((error) => {
      if (error?.name !== 'TimeoutError') throw error;
      throw new Error(`${method} ${path}: no answer from WebKitWebDriver within ${requestLimitMs} ms`);
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  await pollUntil(() => request('GET', '/status').then(() => true), {
    what: 'WebKitWebDriver to start',
    waitMs: timeoutMs,
    explain: () => driverLog,
  });
  // A page script's own limit (WebDriver's default is 30 s) scales like every other wait here.
  const session = await request('POST', '/session', {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        timeouts: { script: scaledLimitMs(hangLimits.desktopWaitMs) },
      },
    },
  });
  const id = session.sessionId;
  const s = (path) => `/session/${id}${path}`;

  const app = {
    /** Runs `script` (a function body) in the page and returns its value. */
    execute: (script, args = []) => request('POST', s('/execute/sync'), { script, args }),
    /** Runs `script` with a completion callback as its last argument. */
    executeAsync: (script, args = []) => request('POST', s('/execute/async'), { script, args }),
    url: () => request('GET', s('/url')),
    /** Clicks the first element matching the CSS `selector` as the reader would, with the mouse. */
    async click(selector) {
      const element = await request('POST', s('/element'), { using: 'css selector', value: selector });
      await request('POST', s(`/element/${Object.values(element)[0]}/click`), {});
    },
    /** Types `text` into the first element matching `selector`, as the reader would. */
    async type(selector, text) {
      const element = await request('POST', s('/element'), { using: 'css selector', value: selector });
      await request('POST', s(`/element/${Object.values(element)[0]}/value`), { text });
    },
    /** Chooses the file at `path` in the first file input matching `selector` (hidden inputs too). */
    async chooseFile(selector, path) {
      const element = await request('POST', s('/element'), { using: 'css selector', value: selector });
      await request('POST', s(`/element/${Object.values(element)[0]}/value`), { text: path });
    },
    windowRect: () => request('GET', s('/window/rect')),
    /**
     * The window's content as PNG bytes. Without GL compositing the web view takes the shot at its
     * next paint, and a page at rest never paints again: while the shot is pending, one corner pixel
     * flips between two alphas too faint to see, so that a paint comes.
     */
    async screenshot() {
      await app.execute(`const pixel = document.createElement('div');
        pixel.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none; z-index: 2147483647';
        document.documentElement.append(pixel);
        let frame = 0;
        const flip = () => {
          if (!pixel.isConnected) return;
          pixel.style.background = frame++ % 2 ? 'rgba(0, 0, 0, 0.001)' : 'rgba(0, 0, 0, 0.002)';
          requestAnimationFrame(flip);
        };
        flip();
        window.__stopShotPaints = () => pixel.remove();`);
      try {
        return Buffer.from(await request('GET', s('/screenshot')), 'base64');
      } finally {
        await app.execute('window.__stopShotPaints?.(); delete window.__stopShotPaints;').catch(() => {});
      }
    },
    setWindowRect: (rect) => request('POST', s('/window/rect'), rect),
    /** Calls `nativeShellBridge.invoke` in the page: {ok: true, value} or {ok: false, error}. */
    invoke: (name, args) =>
      app.executeAsync(
        `const done = arguments[arguments.length - 1];
         window.nativeShellBridge.invoke(arguments[0], arguments[1]).then(
           (value) => done({ ok: true, value }),
           (error) => done({ ok: false, error: error instanceof Error ? String(error) : error }));`,
        [name, args],
      ),
    /** Polls the expression `condition` in the page until it is truthy (see `pollUntil` for the limit). */
    async waitFor(condition, waitMs) {
      await pollUntil(() => app.execute(`return Boolean(${condition});`), { what: condition, waitMs });
    },
    /**
     * Closes the window the way its close button does, and waits until it is gone: the window
     * stays until the page has settled its writes.
     */
    async closeWindow(waitMs) {
      await request('DELETE', s('/window')).catch(() => {});
      await pollUntil(async () => (await request('GET', s('/window/handles')).catch(() => [])).length === 0, { what: 'the window to close', waitMs });
    },
    /** Ends the session, which closes the window and so ends the program. */
    async close() {
      await request('DELETE', s('')).catch(() => {});
      driver.kill();
    },
  };
  return app;
}
