// The stand-in services for a browser test, served on loopback and allowed to answer the test
// page's origin. Each test starts its own and closes it when done.
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { createTranslationStandIn, faults } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');
const { default: buildSettings } = await import('../../config/quillmere.json', { with: { type: 'json' } });
export { faults };

export const standInEmail = 'reader@quillmere.test';
export const standInPassword = 'open sesame';

/** Runs `use` with a started stand-in (`kind` "auth" or "translation") and closes it afterwards. */
export async function withStandIn(kind, pageOrigin, use) {
  const standIn =
    kind === 'auth'
      ? createAuthStandIn({
          anonKey: 'browser-test-anon-key',
          redirectTargets: ['app.quillmere.reader://auth/callback'],
          allowedOrigins: [pageOrigin],
          accounts: [{ email: standInEmail, password: standInPassword, fullName: 'Ada Reader' }],
        })
      : createTranslationStandIn({ allowedOrigins: [pageOrigin] });
  const server = await listenOnLoopback((request, signal) => standIn.handle(request, signal));
  try {
    return await use({ standIn, url: server.url });
  } finally {
    await server.close();
  }
}

/**
 * The shell of the browser pages is built for the hosted services: the addresses of both are
 * answered by stand-ins on loopback, so nothing leaves the machine. `translationStandIn` is the
 * runner's own (closed after the test); `close` ends the routes and the authentication stand-in.
 */
export async function servicesThroughStandIns(browserContext, translationStandIn, pageOrigin) {
  const { standIn: translation, url: translationUrl } = await translationStandIn();
  const auth = createAuthStandIn({
    anonKey: buildSettings.authAnonKey,
    allowedOrigins: [pageOrigin],
    accounts: [{ email: standInEmail, password: standInPassword, fullName: 'Ada Reader' }],
  });
  const authServer = await listenOnLoopback((request, signal) => auth.handle(request, signal));
  const targets = { [new URL(buildSettings.translationServiceUrl).host]: translationUrl, [new URL(buildSettings.authServiceUrl).host]: authServer.url };
  await browserContext.route(
    (address) => address.host in targets,
    async (route) => {
      const address = new URL(route.request().url());
      return route.fulfill({ response: await route.fetch({ url: `${targets[address.host]}${address.pathname}${address.search}` }) });
    },
  );
  return {
    translation,
    // Replies still held when the test ends are not fulfilled any more.
    close: async () => {
      await browserContext.unrouteAll({ behavior: 'ignoreErrors' });
      await authServer.close();
    },
  };
}

/** Signs in with the e-mail and password form of the account panel; the shell reloads for the account. */
export async function signIn(page, url) {
  await page.goto(url('/reader.html'));
  await page.waitForSelector('main.app-shell');
  await page.keyboard.press('Control+u');
  await page.click('text=改用密碼登入');
  await page.fill('input[type="email"]', standInEmail);
  await page.fill('input[type="password"]', standInPassword);
  await Promise.all([page.waitForEvent('load'), page.click('.email-submit-btn')]);
  await page.waitForSelector('main.app-shell');
}
