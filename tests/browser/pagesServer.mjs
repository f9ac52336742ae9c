// Builds the browser test pages (or reuses the last build when nothing they are made from
// changed) and serves them, with web/public/ (pdf.js data, the sample book), on loopback. Shared by
// the browser tests and the benchmarks that run in chromium.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { extname, join, normalize, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const repo = resolve(here, '../..');
const publicDir = join(repo, 'web/public');

/** Every file the pages are built from; their contents decide whether a build can be reused. */
const BUILD_INPUTS = ['tests/browser/pages', 'tests/browser/vite.config.ts', 'web', 'package.json', 'package-lock.json'];
const SKIPPED = new Set(['node_modules', 'public']);

function listFiles(path) {
  const stat = statSync(path, { throwIfNoEntry: false });
  if (!stat) return [];
  if (stat.isFile()) return [path];
  return readdirSync(path)
    .filter((name) => !SKIPPED.has(name))
    .sort()
    .flatMap((name) => listFiles(join(path, name)));
}

function inputDigest(inputs) {
  const hash = createHash('sha256');
  for (const file of inputs.flatMap((input) => listFiles(join(repo, input)))) {
    if (/\.test\.tsx?$/.test(file)) continue;
    hash.update(relative(repo, file)).update('\0').update(readFileSync(file)).update('\0');
  }
  return hash.digest('hex');
}

/**
 * Runs `build(dir)` into the cache folder `name`, or reuses the folder when the files under
 * `inputs` (paths from the repository's root) are what they were at its last build. One folder per
 * checkout: worktrees share node_modules, and a run must never serve pages that another
 * checkout's run is rebuilding.
 */
export async function reusableBuild(name, inputs, build) {
  const dir = join(repo, 'node_modules/.cache', `${name}-${createHash('sha256').update(repo).digest('hex').slice(0, 12)}`);
  mkdirSync(dir, { recursive: true });
  const digest = inputDigest(inputs);
  const stamp = join(dir, '.input-digest');
  if (existsSync(stamp) && readFileSync(stamp, 'utf8') === digest) return { dir, reused: true };
  await build(dir);
  writeFileSync(stamp, digest);
  return { dir, reused: false };
}

export function buildPages() {
  return reusableBuild('quillmere-browser-pages', BUILD_INPUTS, async (dir) => {
    const { build } = await import('vite');
    process.env.QUILLMERE_BROWSER_PAGES_OUT = dir;
    await build({ configFile: join(here, 'vite.config.ts'), logLevel: 'warn' });
  });
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.pdf': 'application/pdf',
  '.wasm': 'application/wasm',
  '.webp': 'image/webp',
};

/** The file under one of the roots (the first that has it), or nothing. */
function servedFile(roots, path) {
  for (const root of roots) {
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (file.startsWith(root + sep) && existsSync(file) && statSync(file).isFile()) return file;
  }
  return undefined;
}

/** pdf.js's data files are copied into web/public/pdfjs/ by the sync script; copy them when missing. */
function ensurePdfjsData() {
  if (existsSync(join(publicDir, 'pdfjs/cmaps'))) return;
  execFileSync(process.execPath, [join(repo, 'tools/sync-pdfjs-assets.mjs')], { stdio: 'inherit' });
}

function serve(roots) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
    const file = servedFile(roots, path);
    if (!file) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-store',
    });
    response.end(readFileSync(file));
  });
  return new Promise((resolveServer) => {
    server.listen(0, '127.0.0.1', () => resolveServer(server));
  });
}

/** Serves the built pages and web/public/ on a free loopback port. */
export function servePages(dir) {
  ensurePdfjsData();
  return serve([dir, publicDir]);
}
