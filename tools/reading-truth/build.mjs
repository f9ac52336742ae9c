// Typesets the ground-truth documents with LaTeX and writes, for each, the PDF and the paragraphs a
// reader expects from it (NAME.pdf, NAME.expected.json), both from the same content, so that they
// never drift apart. It commits nothing: look at the PDFs, then commit them with their expectations.
//   node tools/reading-truth/build.mjs [--out DIR] [--keep-tex] [NAME...]
// TeX Live is installed on demand (Debian's packages, as root) when pdflatex is missing.
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { documents, renderDocument } from './documents.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const texPackages = ['texlive-latex-recommended', 'texlive-latex-extra', 'texlive-publishers', 'texlive-fonts-recommended'];
/** A fixed date for the PDFs' own dates and identifiers, so that an unchanged document builds the same bytes. */
const sourceDate = '1767225600';

function parseArguments(argv) {
  const options = { out: join(root, 'web/pdf/testing/fixtures/reading-truth'), keepTex: false, names: [] };
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--out') options.out = resolve(argv[(i += 1)]);
    else if (argv[i] === '--keep-tex') options.keepTex = true;
    else if (argv[i].startsWith('-')) throw new Error(`reading truth: unknown option ${argv[i]}`);
    else options.names.push(argv[i]);
  }
  const unknown = options.names.filter((name) => !documents.some((document) => document.name === name));
  if (unknown.length) throw new Error(`reading truth: no document named ${unknown.join(', ')} (${documents.map((d) => d.name).join(', ')})`);
  return options;
}

function ensureTex() {
  if (spawnSync('pdflatex', ['--version'], { stdio: 'ignore' }).status === 0) return;
  console.log(`reading truth: pdflatex is missing; installing ${texPackages.join(' ')}`);
  execFileSync('apt-get', ['update'], { stdio: 'inherit' });
  execFileSync('apt-get', ['install', '-y', ...texPackages], { stdio: 'inherit', env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' } });
}

function typeset(name, tex, folder) {
  writeFileSync(join(folder, `${name}.tex`), tex);
  const env = { ...process.env, SOURCE_DATE_EPOCH: sourceDate, FORCE_SOURCE_DATE: '1' };
  for (let pass = 0; pass < 2; pass += 1) {
    const run = spawnSync('pdflatex', ['-interaction=nonstopmode', '-halt-on-error', `${name}.tex`], { cwd: folder, env, encoding: 'utf8' });
    if (run.status !== 0) {
      throw new Error(`reading truth: pdflatex failed on ${name}:\n${run.stdout.split('\n').slice(-30).join('\n')}`);
    }
  }
  const log = readFileSync(join(folder, `${name}.log`), 'utf8');
  const overfull = log.match(/^Overfull \\hbox.*$/gmu) ?? [];
  if (overfull.length) console.warn(`reading truth: ${name}: ${overfull.length} overfull lines (${overfull[0]})`);
  return join(folder, `${name}.pdf`);
}

function main() {
  const options = parseArguments(process.argv.slice(2));
  ensureTex();
  mkdirSync(options.out, { recursive: true });
  const folder = mkdtempSync(join(tmpdir(), 'reading-truth-'));
  try {
    for (const document of documents) {
      if (options.names.length && !options.names.includes(document.name)) continue;
      const { tex, record } = renderDocument(document);
      const pdf = typeset(document.name, tex, folder);
      copyFileSync(pdf, join(options.out, `${document.name}.pdf`));
      record.pdfSha256 = createHash('sha256').update(readFileSync(pdf)).digest('hex');
      if (options.keepTex) copyFileSync(join(folder, `${document.name}.tex`), join(options.out, `${document.name}.tex`));
      writeFileSync(join(options.out, `${document.name}.expected.json`), `${JSON.stringify(record, null, 2)}\n`);
      console.log(`reading truth: ${document.name}: ${record.paragraphs.length} expected paragraphs`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

main();
