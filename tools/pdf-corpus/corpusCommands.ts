// The corpus tools' commands: list the corpus, print one page's reading, print a seeded draw of pages.
import { parseArgs } from 'node:util';
import { defaultCorpusRoot, indexCorpus, type CorpusFile } from './corpusIndex';
import { formatRunPage, readPdfFilePage } from './pageReadout';
import { drawPages } from './seededDraw';

export const usage = `usage:
  node tools/pdf-corpus/corpus.mjs list [--root DIR]...
  node tools/pdf-corpus/corpus.mjs page FILE PAGE [--width N] [--stacked]
  node tools/pdf-corpus/corpus.mjs draw [--seed TEXT] [--count N] [--min-pages N] [--root DIR]... [--pages-only] [--width N] [--stacked]
PAGE counts from 1. A draw takes one page of each of N files drawn from those of at least --min-pages pages
(default 2: most one-page files are figures and samples cut out of a document). The corpus is every PDF under ${defaultCorpusRoot} (tools/pdf-corpus/install.sh puts it
there) or under the --root folders.`;

export class UsageError extends Error {
  override name = 'UsageError';
}

const options = {
  root: { type: 'string', multiple: true },
  seed: { type: 'string', default: '1' },
  count: { type: 'string', default: '20' },
  'min-pages': { type: 'string', default: '2' },
  width: { type: 'string' },
  stacked: { type: 'boolean', default: false },
  'pages-only': { type: 'boolean', default: false },
} as const;

function positiveInteger(text: string, name: string): number {
  const value = Number(text);
  if (!Number.isInteger(value) || value < 1) throw new UsageError(`${name} must be a whole number from 1, not "${text}"`);
  return value;
}

function describe(file: CorpusFile): string {
  return [file.documentClass, file.kind].filter(Boolean).join(', ') || 'class unknown';
}

async function corpus(roots: readonly string[]): Promise<CorpusFile[]> {
  return indexCorpus(roots, { onOpened: (path) => process.stderr.write(`reading ${path}\n`) });
}

async function printPage(path: string, pageIndex: number, layout: { width: number; stacked: boolean }): Promise<void> {
  try {
    console.log(formatRunPage(await readPdfFilePage(path, pageIndex), layout));
  } catch (error) {
    console.log(`cannot read this page: ${error instanceof Error ? error.message : String(error)}`);
  }
}

/** Runs the command named by the arguments (those after the script's name), printing to standard output. */
export async function runCorpusCommand(args: readonly string[]): Promise<void> {
  let parsed;
  try {
    parsed = parseArgs({ args: [...args], options, allowPositionals: true });
  } catch (error) {
    throw new UsageError(error instanceof Error ? error.message : String(error));
  }
  const { values, positionals } = parsed;
  const [command, ...rest] = positionals;
  const roots = values.root ?? [defaultCorpusRoot];
  const columns = process.stdout.columns ?? 200;
  const width = values.width ? positiveInteger(values.width, '--width') : Math.max(40, Math.floor((columns - 3) / 2));
  const layout = { width, stacked: values.stacked };

  if (command === 'list' && rest.length === 0) {
    const files = await corpus(roots);
    console.log('pages\tkind\tclass\tpath');
    for (const file of files) {
      console.log([file.error ? `unreadable: ${file.error}` : file.pages, file.kind ?? '', file.documentClass ?? '', file.path].join('\t'));
    }
    console.log(`${files.length} PDFs, ${files.reduce((sum, file) => sum + file.pages, 0)} pages`);
    return;
  }
  if (command === 'page' && rest.length === 2) {
    const [path, page] = rest;
    await printPage(path, positiveInteger(page, 'PAGE') - 1, layout);
    return;
  }
  if (command === 'draw' && rest.length === 0) {
    const files = await corpus(roots);
    const count = positiveInteger(values.count, '--count');
    const minPages = positiveInteger(values['min-pages'], '--min-pages');
    const drawn = drawPages(files, { seed: values.seed, count, minPages });
    const byPath = new Map(files.map((file) => [file.path, file]));
    const drawable = files.filter((file) => file.pages >= minPages).length;
    console.log(`seed "${values.seed}": ${drawn.length} pages of ${drawable} PDFs of ${minPages} pages or more under ${roots.join(', ')}`);
    for (const [index, { path, pageIndex }] of drawn.entries()) {
      const file = byPath.get(path)!;
      const title = `${index + 1}/${drawn.length}  ${path}  page ${pageIndex + 1} of ${file.pages}  (${describe(file)})`;
      if (values['pages-only']) {
        console.log(title);
        continue;
      }
      console.log(`\n${'═'.repeat(Math.min(title.length, 2 * width + 3))}\n${title}\n`);
      await printPage(path, pageIndex, layout);
    }
    return;
  }
  throw new UsageError(usage);
}
