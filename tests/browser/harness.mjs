// The browser tests' small vocabulary: `test` registers a case; each case gets a fresh browser
// context and page, and the address of the served test pages.
const registered = [];

/**
 * @param {string} name
 * @param {(context: { page: import('playwright-core').Page, browserContext: import('playwright-core').BrowserContext, url: (path: string) => string, translationStandIn: (options?: object) => Promise<{ standIn: any, url: string }> }) => Promise<void>} run
 * @param {{ viewport?: { width: number, height: number }, hasTouch?: boolean, deviceScaleFactor?: number, reducedMotion?: 'reduce' | 'no-preference', timeout?: number }} [options]
 */
export function test(name, run, options = {}) {
  registered.push({ name, run, options });
}

export function takeRegistered() {
  return registered.splice(0);
}

/** Polls `predicate` in the page until it holds; fails with `message` after `timeout` ms. */
export async function waitInPage(page, predicate, arg, message, timeout = 5000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 'raf' });
  } catch (error) {
    throw new Error(`${message} (${error instanceof Error ? error.message.split('\n')[0] : error})`);
  }
}
