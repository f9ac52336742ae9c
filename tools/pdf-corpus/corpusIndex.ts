// The corpus: every PDF under its folders, in path order, with its page count and, where the
// LaTeX source beside it tells, its class and kind. Page counts are kept in a cache file keyed by
// each file's size and time of change, so listing and drawing open only new or changed files.
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, join } from 'node:path';
import { openPdfBytes } from '../../web/pdf/testing/nodePdf';
import { kindOfClass, sourceClassBeside, type DocumentKind } from './documentClass';

/** Where Debian's TeX Live documentation packages put their files. */
export const defaultCorpusRoot = '/usr/share/doc/texlive-doc';

export interface CorpusFile {
  path: string;
  /** 0 when pdf.js cannot open the file. */
  pages: number;
  documentClass?: string;
  kind?: DocumentKind;
  /** Why the file could not be opened. */
  error?: string;
}

interface CachedEntry extends CorpusFile {
  size: number;
  changedMs: number;
}

export function defaultCachePath(): string {
  return join(process.env.XDG_CACHE_HOME ?? join(homedir(), '.cache'), 'quillmere', 'pdf-corpus.json');
}

/** The PDF files under the folders, each once, in path order. */
export function findPdfFiles(roots: readonly string[]): string[] {
  const found = new Set<string>();
  const walk = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile() && /\.pdf$/iu.test(entry.name)) found.add(path);
    }
  };
  for (const root of roots) walk(root);
  return [...found].sort();
}

async function pageCount(path: string): Promise<{ pages: number; error?: string }> {
  try {
    const pdf = await openPdfBytes(new Uint8Array(readFileSync(path)));
    try {
      return { pages: pdf.document.numPages };
    } finally {
      await pdf.close();
    }
  } catch (error) {
    return { pages: 0, error: error instanceof Error ? error.message : String(error) };
  }
}

function readCache(cachePath: string): Map<string, CachedEntry> {
  try {
    const entries = JSON.parse(readFileSync(cachePath, 'utf8')) as CachedEntry[];
    return new Map(entries.map((entry) => [entry.path, entry]));
  } catch {
    return new Map();
  }
}

/**
 * The corpus under the folders. `onOpened` hears of each file that had to be opened, for a
 * progress line: the first listing opens several hundred PDFs.
 */
export async function indexCorpus(
  roots: readonly string[],
  { cachePath = defaultCachePath(), onOpened }: { cachePath?: string; onOpened?: (path: string) => void } = {},
): Promise<CorpusFile[]> {
  const cache = readCache(cachePath);
  const entries: CachedEntry[] = [];
  let opened = 0;
  for (const path of findPdfFiles(roots)) {
    const { size, mtimeMs: changedMs } = statSync(path);
    const cached = cache.get(path);
    if (cached && cached.size === size && cached.changedMs === changedMs) {
      entries.push(cached);
      continue;
    }
    onOpened?.(path);
    opened += 1;
    const documentClass = sourceClassBeside(path);
    const entry: CachedEntry = {
      path,
      size,
      changedMs,
      ...(await pageCount(path)),
      ...(documentClass ? { documentClass, kind: kindOfClass(documentClass) } : {}),
    };
    cache.set(path, entry);
    entries.push(entry);
  }
  if (opened > 0) {
    mkdirSync(dirname(cachePath), { recursive: true });
    writeFileSync(cachePath, JSON.stringify([...cache.values()]));
  }
  return entries.map(({ size: _size, changedMs: _changedMs, ...file }) => file);
}
