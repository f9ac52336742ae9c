// Starts the stand-in services for local development on the loopback endpoints of the
// configuration: translation on 127.0.0.1:7324 and authentication on 127.0.0.1:7325, next to the
// front end's development server on 127.0.0.1:7323.
// QUILLMERE_STAND_IN_PASSWORD, when set, creates the password account reader@example.test.
import { readFileSync } from 'node:fs';
import { createAuthStandIn } from './authStandIn';
import { listenOnLoopback, type StandInHandler } from './loopbackServer';
import { createTranslationStandIn } from './translationStandIn';

interface LocalConfig {
  identifier: string;
  devUrl: string;
  localDevelopment: { translationServiceUrl: string; authServiceUrl: string; authAnonKey: string };
}

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8')) as LocalConfig;
const frontEnd = new URL(config.devUrl);
const allowedOrigins = [frontEnd.origin, `${frontEnd.protocol}//localhost:${frontEnd.port}`];

const translation = createTranslationStandIn({ allowedOrigins });
const auth = createAuthStandIn({
  anonKey: config.localDevelopment.authAnonKey,
  allowedRedirects: [`${config.identifier}://auth/callback`, ...allowedOrigins, ...allowedOrigins.map((origin) => `${origin}/`)],
  allowedOrigins,
});
const password = process.env.QUILLMERE_STAND_IN_PASSWORD;
if (password) auth.addUser({ email: 'reader@example.test', password, fullName: 'Reader Example' });

const services: [StandInHandler, string][] = [
  [translation.handle, config.localDevelopment.translationServiceUrl],
  [auth.handle, config.localDevelopment.authServiceUrl],
];
const servers = await Promise.all(
  services.map(([handle, address]) => {
    const url = new URL(address);
    return listenOnLoopback(handle, url.hostname, Number(url.port));
  }),
);
console.log(`stand-in translation service on ${servers[0].url}`);
console.log(`stand-in authentication service on ${servers[1].url}`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    Promise.all(servers.map((server) => server.close())).then(() => process.exit(0));
  });
}
