// Builds the small pages the browser tests drive: each mounts front-end components on its own,
// without the application shell. The output folder is chosen by run.mjs.
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const pagesRoot = fileURLToPath(new URL('./pages', import.meta.url));
const pages = Object.fromEntries(
  readdirSync(pagesRoot)
    .filter((name) => name.endsWith('.html'))
    .map((name) => [name.replace(/\.html$/, ''), `${pagesRoot}/${name}`]),
);

export default defineConfig({
  root: pagesRoot,
  base: '/',
  publicDir: false,
  logLevel: 'warn',
  plugins: [react()],
  define: { __QUILLMERE_LOCAL_DEV__: 'false' },
  build: {
    outDir: process.env.QUILLMERE_BROWSER_PAGES_OUT ?? fileURLToPath(new URL('../../node_modules/.cache/quillmere-browser-pages', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
    minify: false,
    sourcemap: false,
    rolldownOptions: { input: pages },
  },
});
