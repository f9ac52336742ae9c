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
  },
  server: { host: '127.0.0.1', port: 7323, strictPort: true },
  build: {
    outDir: fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    assetsInlineLimit: 0,
  },
}));
