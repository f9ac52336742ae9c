// The shell's page scripts under jsdom: the link-interception click script and the command
// object's promise contract.
//   node --test tests/native/shell/page_scripts.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { JSDOM } from 'jsdom';

const script = (name) => readFileSync(new URL(`../../../shell/scripts/${name}`, import.meta.url), 'utf8');
const linkInterception = script('link_interception.js');
const bridge = script('bridge.js');
// Values made inside the page's realm, as plain values of this one.
const plain = (value) => JSON.parse(JSON.stringify(value));

function pageWithClickScript() {
  const dom = new JSDOM('<!doctype html><body></body>', { url: 'quillmere-app://localhost/index.html', runScripts: 'outside-only' });
  const calls = [];
  dom.window.nativeShellBridge = {
    invoke: (name, args) => {
      calls.push([name, args]);
      return Promise.reject('refused');
    },
  };
  dom.window.eval(linkInterception);
  return { dom, calls };
}

// Each case: the link markup, the click's settings, whether the page cancels it first.
const cases = [
  { name: 'target _blank to https is opened outside', href: 'https://example.com/a', target: '_blank', opened: true },
  { name: 'control-click without a target is opened outside', href: 'https://example.com/', click: { ctrlKey: true }, opened: true },
  { name: 'shift-click without a target is opened outside', href: 'https://example.com/', click: { shiftKey: true }, opened: true },
  { name: 'a plain click without a target stays in the page', href: 'https://example.com/', opened: false },
  { name: 'meta held is not intercepted', href: 'https://example.com/', target: '_blank', click: { metaKey: true }, opened: false },
  { name: 'alt held is not intercepted', href: 'https://example.com/', target: '_blank', click: { altKey: true }, opened: false },
  { name: 'meta with control is not intercepted', href: 'https://example.com/', click: { metaKey: true, ctrlKey: true }, opened: false },
  { name: 'the middle button is not intercepted', href: 'https://example.com/', target: '_blank', click: { button: 1 }, opened: false },
  { name: 'the right button is not intercepted', href: 'https://example.com/', target: '_blank', click: { button: 2 }, opened: false },
  { name: 'a click the page already handled is left alone', href: 'https://example.com/', target: '_blank', pagePrevents: true, opened: false },
  { name: 'http is handed to the opener (its scope refuses it)', href: 'http://example.com/', target: '_blank', opened: true },
  { name: 'mailto is handed to the opener (its scope refuses it)', href: 'mailto:someone@example.com', target: '_blank', opened: true },
  { name: 'tel is handed to the opener (its scope refuses it)', href: 'tel:+886212345678', target: '_blank', opened: true },
  { name: 'a relative address (the application scheme) is left to the web view', href: 'chapter/2', target: '_blank', opened: false },
  { name: 'other schemes are left to the web view', href: 'ftp://example.com/file', target: '_blank', opened: false },
  { name: 'a data address is left to the web view', href: 'data:text/plain,hi', click: { ctrlKey: true }, opened: false },
  { name: 'an anchor without an address does nothing', href: null, target: '_blank', opened: false },
];

for (const c of cases) {
  test(c.name, async () => {
    const { dom, calls } = pageWithClickScript();
    const { document, MouseEvent } = dom.window;
    const link = document.createElement('a');
    if (c.href !== null) link.setAttribute('href', c.href);
    if (c.target) link.target = c.target;
    const label = document.createElement('span');
    label.textContent = 'link';
    link.append(label);
    document.body.append(link);
    if (c.pagePrevents) document.addEventListener('click', (event) => event.preventDefault());
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...c.click });
    label.dispatchEvent(event);
    await new Promise((resolve) => setTimeout(resolve, 0));
    if (c.opened) {
      assert.deepEqual(plain(calls), [['plugin:opener|open_url', { url: link.href }]]);
      assert.equal(event.defaultPrevented, true);
    } else {
      assert.deepEqual(calls, []);
      assert.equal(event.defaultPrevented, Boolean(c.pagePrevents));
    }
  });
}

test('a link inside an open shadow tree is found along the composed path', () => {
  const { dom, calls } = pageWithClickScript();
  const { document, MouseEvent } = dom.window;
  const host = document.createElement('div');
  document.body.append(host);
  const root = host.attachShadow({ mode: 'open' });
  root.innerHTML = '<a href="https://example.com/shadow" target="_blank"><b>inside</b></a>';
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0 });
  root.querySelector('b').dispatchEvent(event);
  assert.deepEqual(plain(calls), [['plugin:opener|open_url', { url: 'https://example.com/shadow' }]]);
  assert.equal(event.defaultPrevented, true);
});

function pageWithBridge(reply) {
  const dom = new JSDOM('<!doctype html>', { url: 'quillmere-app://localhost/index.html', runScripts: 'outside-only' });
  const posted = [];
  dom.window.webkit = {
    messageHandlers: {
      quillmereInvoke: {
        postMessage(message) {
          posted.push(message);
          return Promise.resolve(JSON.stringify(reply(message)));
        },
      },
    },
  };
  dom.window.eval(bridge.replace('__QUILLMERE_INVOKE_KEY__', JSON.stringify('k3y')));
  return { window: dom.window, posted };
}

test('invoke posts the key, name and arguments and resolves with the payload', async () => {
  const { window, posted } = pageWithBridge(() => ({ ok: true, payload: { saved: true } }));
  assert.deepEqual(plain(await window.nativeShellBridge.invoke('mac_native_request', { operation: 'save' })), { saved: true });
  assert.deepEqual(plain(await window.nativeShellBridge.invoke('plugin:window|title')), { saved: true });
  assert.deepEqual(plain(posted), [
    { key: 'k3y', cmd: 'mac_native_request', args: { operation: 'save' } },
    { key: 'k3y', cmd: 'plugin:window|title', args: {} },
  ]);
});

test('invoke rejects with the error value as it is', async () => {
  const { window } = pageWithBridge((m) =>
    m.cmd === 'mac_social_auth' ? { ok: false, payload: 'social_sign_in_cancelled' } : { ok: false, payload: { code: 'x', userCancelled: false } },
  );
  await assert.rejects(window.nativeShellBridge.invoke('mac_social_auth', {}), (e) => e === 'social_sign_in_cancelled');
  await assert.rejects(window.nativeShellBridge.invoke('mac_native_request', {}), (e) => e.code === 'x');
});

test('the command object cannot be replaced by the page', () => {
  const { window } = pageWithBridge(() => ({ ok: true, payload: null }));
  const original = window.nativeShellBridge;
  window.eval('try { window.nativeShellBridge = {}; } catch (_) {}');
  assert.equal(window.nativeShellBridge, original);
  assert.equal(Object.isFrozen(original), true);
});
