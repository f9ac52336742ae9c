// The browser tests' small vocabulary: `test` registers a case; each case gets a fresh browser
// context and page, and the address of the served test pages.
import { scaledLimitMs } from '../../tools/testTimeScale.ts';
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

/**
 * Polls `predicate` in the page until it holds; fails with `message` after `timeout` ms (a guard
 * against a hang, stretched by QUILLMERE_TEST_TIME_SCALE).
 */
export async function waitInPage(page, predicate, arg, message, timeout = 15_000) {
  if (predicate.constructor.name === 'AsyncFunction') throw new Error(`waitInPage would take the promise of "${message}" for its answer: use waitForPageAnswer`);
  try {
    await page.waitForFunction(predicate, arg, { timeout: scaledLimitMs(timeout), polling: 'raf' });
  } catch (error) {
    throw new Error(`${message} (${error instanceof Error ? error.message.split('\n')[0] : error})`);
  }
}

let questionsAsked = 0;

/**
 * Waits until `question` (an async function run in the page, given `arg`) answers truthy; fails with
 * `message` like `waitInPage`. For questions that wait on the page, such as a read of its stored
 * records: Playwright's own `waitForFunction` takes the promise such a question returns for its
 * answer and stops at once. Here the question is put in the page once, and the frame-polled wait
 * asks it again each time its last answer came back falsy.
 */
export async function waitForPageAnswer(page, question, arg, message, timeout = 15_000) {
  questionsAsked += 1;
  const key = `question-${questionsAsked}`;
  // Given as source text, so that the page compiles the question itself.
  await page.evaluate(`(window.__pageQuestions ??= {})[${JSON.stringify(key)}] = { ask: ${question}, pending: false };`);
  await waitInPage(
    page,
    ([name, value]) => {
      const asked = window.__pageQuestions[name];
      if (asked.answer || asked.error !== undefined) return true;
      if (!asked.pending) {
        asked.pending = true;
        Promise.resolve()
          .then(() => asked.ask(value))
          .then(
            (answer) => Object.assign(asked, { answer: Boolean(answer), pending: false }),
            (error) => Object.assign(asked, { error: String(error), pending: false }),
          );
      }
      return false;
    },
    [key, arg],
    message,
    timeout,
  );
  const error = await page.evaluate((name) => {
    const { error: thrown } = window.__pageQuestions[name];
    delete window.__pageQuestions[name];
    return thrown;
  }, key);
  if (error !== undefined) throw new Error(`${message} (${error})`);
}

/**
 * Stops the page's clock (Playwright's `page.clock`): from here on the page's timers and time move
 * only when the test moves them with `page.clock.runFor`, however busy the machine is.
 */
export async function stopPageClock(page) {
  await page.clock.install();
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1_000));
}

/**
 * Lets the page finish what a timer that just fired started: React renders in a task of its own
 * posted through a MessageChannel, which the page's clock does not hold; this waits for one such task.
 */
export const afterPageTask = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      }),
  );

/**
 * For a check that nothing happens: moves the stopped page clock by `ms` (its timers and animation
 * frames run) and lets React render what they changed. Whatever the page would do in that much of
 * its time has then been done, however busy the machine is.
 */
export async function afterPageTime(page, ms) {
  await page.clock.runFor(ms);
  await afterPageTask(page);
}

