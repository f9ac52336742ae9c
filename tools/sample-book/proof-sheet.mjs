#!/usr/bin/env node
// Renders pages of a typeset PDF side by side into one PNG, to look over the layout after a
// change to the stylesheet or the page breaks.
//
//   node tools/sample-book/proof-sheet.mjs OUT.png [PDF] [--pages 0,1,2] [--width 300]
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { createCanvas } from '@napi-rs/canvas';
import { openPdf, renderPage } from './inspect-pdf.mjs';

const GAP = 8;
const COLUMNS = 6;
const defaultPdf = fileURLToPath(new URL('../../web/public/samples/openstax-psychology-ch1.pdf', import.meta.url));

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: { pages: { type: 'string' }, width: { type: 'string', default: '300' } },
});
const [out, pdfPath = defaultPdf] = positionals;
if (!out) {
  console.error('usage: proof-sheet.mjs OUT.png [PDF] [--pages 0,1,2] [--width 300]');
  process.exit(2);
}
const document = await openPdf(await readFile(pdfPath));
const pages = values.pages ? values.pages.split(',').map(Number) : [...Array(document.numPages).keys()];
const width = Number(values.width);
const rendered = [];
for (const pageIndex of pages) rendered.push(await renderPage(document, pageIndex, width));
const height = Math.max(...rendered.map((canvas) => canvas.height));
const columns = Math.min(COLUMNS, rendered.length);
const sheet = createCanvas(columns * (width + GAP) - GAP, Math.ceil(rendered.length / columns) * (height + GAP) - GAP);
const context = sheet.getContext('2d');
context.fillStyle = '#808080';
context.fillRect(0, 0, sheet.width, sheet.height);
rendered.forEach((canvas, i) => context.drawImage(canvas, (i % columns) * (width + GAP), Math.floor(i / columns) * (height + GAP)));
await writeFile(path.resolve(out), await sheet.encode('png'));
await document.loadingTask.destroy();
