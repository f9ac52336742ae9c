#!/usr/bin/env node
// Typesets the built-in sample book: chapter 1 of OpenStax "Psychology 2e" from its CNXML
// source into web/public/samples/openstax-psychology-ch1.pdf, with its attribution note and
// the preview image of its first page.
//
//   node tools/sample-book/build.mjs [--source DIR] [--keep-html DIR]
//
// DIR defaults to ../shared/sample-source beside the repository. Needs Debian's chromium.
// The script checks the printed file before it replaces the committed one; after a rebuild,
// update SAMPLE_BOOK_CONTENT_HASH in web/app/sampleBook/sampleBook.ts (the script prints the new value).
import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs, promisify } from 'node:util';
import { PDFDocument } from 'pdf-lib';
import { writeAttribution } from './attribution.mjs';
import { chapterToHtml, CNXML_NS, parseModule } from './cnxml-to-html.mjs';
import { checkSampleBook } from './check-book.mjs';
import { prepareImages } from './images.mjs';
import { openPdf, readOutline, renderPage } from './inspect-pdf.mjs';
import { BOOK } from './book.mjs';
import { CHROMIUM, printToPdfArgs } from '../chromium.mjs';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');

const OUTPUT_PDF = path.join(repo, 'web/public/samples/openstax-psychology-ch1.pdf');
const OUTPUT_ATTRIBUTION = path.join(repo, 'web/public/samples/ATTRIBUTION.md');
const OUTPUT_PREVIEW = path.join(repo, 'web/public/previews/openstax-psychology-ch1-preview.webp');
// The home draws the preview 160 px wide: twice that is sharp on a high-density screen, and a larger
// image only costs the first frame its decoding and scaling.
const PREVIEW_WIDTH_PIXELS = 320;
const PREVIEW_WEBP_QUALITY = 80;

async function printWithChromium(htmlPath, pdfPath, workDir) {
  const profile = path.join(workDir, 'chromium-profile');
  await mkdir(profile);
  await run(CHROMIUM, printToPdfArgs({ htmlPath, pdfPath, profileDir: profile }), { timeout: 120_000 });
  return readFile(pdfPath);
}

/** Adds the author, subject and fixed dates, so that a rebuild of the same source gives the same metadata. */
async function stampMetadata(bytes) {
  const document = await PDFDocument.load(bytes, { updateMetadata: false });
  document.setTitle(BOOK.documentTitle);
  document.setAuthor(BOOK.authors);
  document.setSubject(BOOK.subject);
  document.setCreator('Quillmere sample-book typesetter');
  document.setCreationDate(BOOK.stampDate);
  document.setModificationDate(BOOK.stampDate);
  return document.save();
}

async function main() {
  const { values } = parseArgs({ options: { source: { type: 'string' }, 'keep-html': { type: 'string' } } });
  const sourceDir = path.resolve(values.source ?? path.join(repo, '../shared/sample-source'));
  const workDir = await mkdtemp(path.join(tmpdir(), 'sample-book-'));
  try {
    const modules = [];
    for (const id of BOOK.moduleOrder) {
      const text = await readFile(path.join(sourceDir, 'modules', `${id}.cnxml`), 'utf8');
      modules.push({ id, root: parseModule(text, id) });
    }
    const imageSources = modules.flatMap(({ root }) =>
      Array.from(root.getElementsByTagNameNS(CNXML_NS, 'image'), (image) => image.getAttribute('src')),
    );
    const images = await prepareImages(imageSources, path.join(sourceDir, 'media'), workDir);
    const stylesheet = await readFile(path.join(here, 'book.css'), 'utf8');
    const html = chapterToHtml({
      modules,
      chapterNumber: BOOK.chapterNumber,
      chapterTitle: BOOK.chapterTitle,
      documentTitle: BOOK.documentTitle,
      images,
      stylesheet,
      colophon: BOOK.colophonHtml,
      pageBreaksBefore: new Set(BOOK.pageBreaksBefore),
    });
    const htmlPath = path.join(workDir, 'book.html');
    await writeFile(htmlPath, html);
    if (values['keep-html']) await cp(workDir, path.resolve(values['keep-html']), { recursive: true });

    const printed = await printWithChromium(htmlPath, path.join(workDir, 'book.pdf'), workDir);
    const bytes = await stampMetadata(printed);
    const document = await openPdf(bytes);
    const countOf = (name) => modules.reduce((sum, { root }) => sum + root.getElementsByTagNameNS(CNXML_NS, name).length, 0);
    const problems = await checkSampleBook(document, { figures: countOf('figure'), tables: countOf('table') });
    if (problems.length > 0) {
      throw new Error(`the typeset book fails its checks (the committed files are unchanged):\n- ${problems.join('\n- ')}`);
    }
    const outline = await readOutline(document);
    const preview = await renderPage(document, 0, PREVIEW_WIDTH_PIXELS);
    const pageCount = document.numPages;
    await document.loadingTask.destroy();

    await mkdir(path.dirname(OUTPUT_PDF), { recursive: true });
    await mkdir(path.dirname(OUTPUT_PREVIEW), { recursive: true });
    await writeFile(OUTPUT_PDF, bytes);
    await writeFile(OUTPUT_PREVIEW, await preview.encode('webp', PREVIEW_WEBP_QUALITY));
    await writeFile(OUTPUT_ATTRIBUTION, writeAttribution({ pageCount, outline }));

    const hash = createHash('sha256').update(bytes).digest('hex');
    const imageBytes = [...images.values()].reduce((sum, image) => sum + image.bytes, 0);
    console.log(`pages: ${pageCount}; size: ${(bytes.length / 1024).toFixed(0)} KiB (images ${(imageBytes / 1024).toFixed(0)} KiB)`);
    for (const entry of outline) console.log(`${'  '.repeat(entry.depth)}${entry.title} → page index ${entry.pageIndex}`);
    console.log(`SAMPLE_BOOK_CONTENT_HASH = '${hash}'`);
  } finally {
    await rm(workDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error instanceof Error ? error.message : error);
  process.exitCode = 1;
});
