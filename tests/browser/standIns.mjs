// The stand-in services for a browser test, served on loopback and allowed to answer the test
// page's origin. Each test starts its own and closes it when done.
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { createTranslationStandIn, faults } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');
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
