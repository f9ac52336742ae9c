// Drives the real desktop program through WebKitWebDriver (test builds allow automation when the
// program is started with "--automation"). Use under Xvfb:
//
//   const app = await startApp({ binary });
//   await app.waitFor('document.querySelector("main.app-shell") !== null');
//   const reply = await app.invoke('mac_native_request', { operation: 'x', args: {} });
//   await app.close();
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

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
 * Starts WebKitWebDriver and a session on `binary`. `cwd` and `env` are the driver's, which the
 * program inherits.
 */
export async function startApp({ binary, cwd = process.cwd(), env = process.env, timeoutMs = 30000 }) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--host=127.0.0.1`, `--port=${port}`], {
    cwd,
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverLog = '';
  driver.stderr.on('data', (chunk) => (driverLog += chunk));
  const base = `http://127.0.0.1:${port}`;

  async function request(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      await request('GET', '/status');
      break;
    } catch (error) {
      if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not start: ${error}\n${driverLog}`);
      await sleep(100);
    }
  }
  const session = await request('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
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
    /** The window's content as PNG bytes. */
    screenshot: async () => Buffer.from(await request('GET', s('/screenshot')), 'base64'),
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
    /** Polls the expression `condition` until it is truthy. */
    async waitFor(condition, waitMs = 15000) {
      const until = Date.now() + waitMs;
      for (;;) {
        if (await app.execute(`return Boolean(${condition});`)) return;
        if (Date.now() > until) throw new Error(`timed out waiting for ${condition}`);
        await sleep(100);
      }
    },
    /**
     * Closes the window the way its close button does, and waits until it is gone: the window
     * stays until the page has settled its writes.
     */
    async closeWindow(waitMs = 10000) {
      await request('DELETE', s('/window')).catch(() => {});
      const until = Date.now() + waitMs;
      for (;;) {
        const handles = await request('GET', s('/window/handles')).catch(() => []);
        if (handles.length === 0) return;
        if (Date.now() > until) throw new Error('the window did not close');
        await sleep(100);
      }
    },
    /** Ends the session, which closes the window and so ends the program. */
    async close() {
      await request('DELETE', s('')).catch(() => {});
      driver.kill();
    },
  };
  return app;
}
