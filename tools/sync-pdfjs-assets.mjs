// Copies pdf.js's data files (packed CMaps, standard fonts, wasm decoders) from the installed
// pdfjs-dist into web/public/pdfjs/, where the front end serves them as plain files.
import { cpSync, existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = join(root, 'node_modules', 'pdfjs-dist');
const target = join(root, 'web', 'public', 'pdfjs');
const wanted = {
  cmaps: () => true,
  standard_fonts: () => true,
  // Decoders and their non-WebAssembly fallbacks; the scripting sandbox is not used.
  wasm: (name) => !name.startsWith('quickjs'),
};

if (!existsSync(source)) throw new Error('pdfjs-dist is not installed; run npm ci first');
rmSync(target, { recursive: true, force: true });
for (const [folder, keep] of Object.entries(wanted)) {
  mkdirSync(join(target, folder), { recursive: true });
  for (const name of readdirSync(join(source, folder))) {
    if (keep(name)) cpSync(join(source, folder, name), join(target, folder, name));
  }
}
