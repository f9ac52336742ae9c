import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const webRoot = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig(({ command }) => ({
  root: webRoot,
  base: '/',
  publicDir: 'public',
  plugins: [react()],
  define: {
    __QUILLMERE_LOCAL_DEV__: JSON.stringify(command === 'serve' || process.env.QUILLMERE_LOCAL_DEV === '1'),
    __QUILLMERE_SERVICES_FROM_SHELL__: JSON.stringify(process.env.QUILLMERE_SERVICES_FROM_SHELL === '1'),
  },
  server: { host: '127.0.0.1', port: 7323, strictPort: true },
  build: {
    outDir: fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // The start-up modules get chunks of their own, which the entry page then preloads next to
        // the main module: the view runtime, the record schemas, the preload helper and the local
        // store. The PDF library's display layer gets a chunk of its own too, loaded with the first
        // book: the home screen needs neither it nor the page analysis.
        codeSplitting: {
          groups: [
            { name: 'view-runtime', test: /[\\/]node_modules[\\/](?:react|react-dom|scheduler)[\\/]/ },
            { name: 'record-schemas', test: /[\\/]node_modules[\\/]zod[\\/]/ },
            { name: 'module-preload', test: /vite[\\/]preload-helper/ },
            { name: 'pdfjs', test: /[\\/]node_modules[\\/]pdfjs-dist[\\/]/ },
            { name: 'store', test: /[\\/]web[\\/]store[\\/]/ },
            // The build settings and the service connection share a chunk, where the bundler folds
            // the development flag: a shipped build then leaves out the loopback table.
            { name: 'service-connection', test: /[\\/]web[\\/](?:buildConfig\.ts|api[\\/](?:agentConnection|loopbackEndpoint)\.ts)$/ },
          ],
        },
      },
    },
  },
}));
