// Reads back a typeset PDF with pdf.js: page count, title, outline with page indices, page
// text, and a rendering of one page (for the preview image).
import { createCanvas } from '@napi-rs/canvas';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';

export async function openPdf(bytes) {
  return getDocument({ data: new Uint8Array(bytes) }).promise;
}

async function pageIndexOf(document, dest) {
  const explicit = typeof dest === 'string' ? await document.getDestination(dest) : dest;
  if (!Array.isArray(explicit)) return null;
  const [target] = explicit;
  if (typeof target === 'number') return target;
  if (target && typeof target === 'object') return document.getPageIndex(target);
  return null;
}

/** The outline flattened depth first: {title, depth, pageIndex}. */
export async function readOutline(document) {
  const entries = [];
  const walk = async (items, depth) => {
    for (const item of items ?? []) {
      entries.push({ title: item.title.replace(/\s+/g, ' ').trim(), depth, pageIndex: await pageIndexOf(document, item.dest) });
      await walk(item.items, depth + 1);
    }
  };
  await walk(await document.getOutline(), 0);
  return entries;
}

export async function readTitle(document) {
  const { info } = await document.getMetadata();
  return info?.Title ?? null;
}

export async function pageText(document, pageIndex) {
  const page = await document.getPage(pageIndex + 1);
  const content = await page.getTextContent();
  page.cleanup();
  return content.items
    .map((item) => ('str' in item ? item.str + (item.hasEOL ? '\n' : '') : ''))
    .join('')
    .replace(/[ \t]+/g, ' ');
}

/** Renders a page to a canvas of the given width in pixels. */
export async function renderPage(document, pageIndex, widthPixels) {
  const page = await document.getPage(pageIndex + 1);
  const base = page.getViewport({ scale: 1 });
  const viewport = page.getViewport({ scale: widthPixels / base.width });
  const canvas = createCanvas(Math.round(viewport.width), Math.round(viewport.height));
  const context = canvas.getContext('2d');
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  await page.render({ canvas: null, canvasContext: context, viewport }).promise;
  page.cleanup();
  return canvas;
}
