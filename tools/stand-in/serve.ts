// Starts the stand-in services for local development on the loopback endpoints of the
// configuration: translation on 127.0.0.1:7324 and authentication on 127.0.0.1:7325, next to the
// front end's development server on 127.0.0.1:7323.
// The authentication stand-in has one e-mail account from the start: QUILLMERE_STAND_IN_EMAIL
// (default reader@quillmere.test) with the password QUILLMERE_STAND_IN_PASSWORD (default
// "quillmere-stand-in"); Google sign-in goes through its authorize page without asking anything.
import { readFileSync } from 'node:fs';
import { createAuthStandIn } from './auth/authStandIn';
import { listenOnLoopback, type StandInHandler } from './loopbackServer';
import { createTranslationStandIn } from './translationStandIn';

interface LocalConfig {
  identifier: string;
  devUrl: string;
  localDevelopment: { translationServiceUrl: string; authServiceUrl: string; authAnonKey: string };
}

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8')) as LocalConfig;
const frontEnd = new URL(config.devUrl);
const pageOrigins = [frontEnd.origin, `${frontEnd.protocol}//localhost:${frontEnd.port}`];
/** The desktop program's pages (a local-development build talks to the stand-ins too). */
const desktopOrigin = 'quillmere-app://localhost';
const email = process.env.QUILLMERE_STAND_IN_EMAIL ?? 'reader@quillmere.test';

const translation = createTranslationStandIn({ allowedOrigins: [...pageOrigins, desktopOrigin] });
const auth = createAuthStandIn({
  anonKey: config.localDevelopment.authAnonKey,
  redirectTargets: [`${config.identifier}://auth/callback`, ...pageOrigins],
  allowedOrigins: [...pageOrigins, desktopOrigin],
  accounts: [{ email, password: process.env.QUILLMERE_STAND_IN_PASSWORD ?? 'quillmere-stand-in', fullName: 'Local Reader' }],
});

const services: [string, StandInHandler, string][] = [
  ['translation', translation.handle, config.localDevelopment.translationServiceUrl],
  ['authentication', auth.handle, config.localDevelopment.authServiceUrl],
];
const servers = await Promise.all(
  services.map(([, handle, address]) => {
    const url = new URL(address);
    return listenOnLoopback(handle, url.hostname, Number(url.port));
  }),
);
services.forEach(([name], n) => console.log(`stand-in ${name} service on ${servers[n].url}`));
console.log(`stand-in e-mail account: ${email}`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    Promise.all(servers.map((server) => server.close())).then(() => process.exit(0));
  });
}
