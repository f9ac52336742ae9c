// The shipped build of the front end holds only shipped settings. The build here uses the
// program's own Vite configuration, as `npm run build` does, written to a folder of its own.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, afterEach, expect, test, vi } from 'vitest';
import { build } from 'vite';
import { unshippedSettingsIn } from './checkShippedBundle';

const outDir = mkdtempSync(join(tmpdir(), 'quillmere-shipped-'));
afterAll(() => rmSync(outDir, { recursive: true, force: true }));
afterEach(() => vi.unstubAllEnvs());

test('a shipped build carries no development address or key and no packaging setting', async () => {
  vi.stubEnv('QUILLMERE_LOCAL_DEV', '');
  await build({
    configFile: fileURLToPath(new URL('../../web/vite.config.ts', import.meta.url)),
    mode: 'production',
    logLevel: 'error',
    publicDir: false,
    build: { outDir, emptyOutDir: true },
  });
  expect(unshippedSettingsIn(outDir)).toEqual([]);
}, 60_000);
