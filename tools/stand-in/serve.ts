// Starts the stand-in translation service for local development on the loopback endpoint of the
// configuration (127.0.0.1:7324), next to the front end's development server (127.0.0.1:7323).
import { readFileSync } from 'node:fs';
import { listenOnLoopback } from './loopbackServer';
import { createTranslationStandIn } from './translationStandIn';

interface LocalConfig {
  devUrl: string;
  localDevelopment: { translationServiceUrl: string };
}

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8')) as LocalConfig;
const endpoint = new URL(config.localDevelopment.translationServiceUrl);
const frontEnd = new URL(config.devUrl);

const standIn = createTranslationStandIn({
  allowedOrigins: [frontEnd.origin, `${frontEnd.protocol}//localhost:${frontEnd.port}`],
});
const server = await listenOnLoopback(standIn.handle, endpoint.hostname, Number(endpoint.port));
console.log(`stand-in translation service on ${server.url}`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    server.close().then(() => process.exit(0));
  });
}
