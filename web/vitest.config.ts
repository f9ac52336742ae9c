import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';
import { hangLimits, scaledLimitMs } from '../tools/testTimeScale';

export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  define: { __QUILLMERE_LOCAL_DEV__: 'false', __QUILLMERE_SERVICES_FROM_SHELL__: 'false' },
  test: {
    include: ['web/**/*.test.{ts,tsx}', 'tools/**/*.test.{ts,tsx}'],
    environment: 'node',
    testTimeout: scaledLimitMs(hangLimits.unitTestMs),
    hookTimeout: scaledLimitMs(hangLimits.unitTestMs),
    pool: 'forks',
    setupFiles: ['web/testing/consoleGuard.ts', 'web/testing/timeLimits.ts'],
  },
});
