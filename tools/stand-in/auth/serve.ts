// Starts the stand-in authentication service for local development on the loopback address of
// the configuration (127.0.0.1:7325). One e-mail account exists from the start:
// QUILLMERE_STAND_IN_EMAIL (default reader@quillmere.test) with the password
// QUILLMERE_STAND_IN_PASSWORD (default "quillmere-stand-in"); Google sign-in goes through the
// stand-in's authorize page without asking anything.
import { readFileSync } from 'node:fs';
import { listenOnLoopback } from '../loopbackServer';
import { createAuthStandIn } from './authStandIn';

interface LocalConfig {
  identifier: string;
  devUrl: string;
  localDevelopment: { authServiceUrl: string; authAnonKey: string };
}

const config = JSON.parse(readFileSync(new URL('../../../config/quillmere.json', import.meta.url), 'utf8')) as LocalConfig;
const endpoint = new URL(config.localDevelopment.authServiceUrl);
const frontEnd = new URL(config.devUrl);
const pageOrigins = [frontEnd.origin, `${frontEnd.protocol}//localhost:${frontEnd.port}`, 'quillmere-app://localhost'];
const email = process.env.QUILLMERE_STAND_IN_EMAIL ?? 'reader@quillmere.test';

const standIn = createAuthStandIn({
  anonKey: config.localDevelopment.authAnonKey,
  redirectTargets: [`${config.identifier}://auth/callback`, ...pageOrigins],
  allowedOrigins: pageOrigins,
  accounts: [{ email, password: process.env.QUILLMERE_STAND_IN_PASSWORD ?? 'quillmere-stand-in', fullName: 'Local Reader' }],
});
const server = await listenOnLoopback((request) => standIn.handle(request), endpoint.hostname, Number(endpoint.port));
console.log(`stand-in authentication service on ${server.url} (e-mail account ${email})`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    server.close().then(() => process.exit(0));
  });
}
