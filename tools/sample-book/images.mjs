// Prepares the chapter's images for print: large pictures are scaled down to what the page
// needs and every picture is re-encoded as a JPEG when that makes it smaller, so the PDF
// (which embeds the JPEG data as it is) stays small.
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { createCanvas, loadImage } from '@napi-rs/canvas';

/** About 210 dpi across the 6.5-inch text column. */
const MAX_WIDTH_PIXELS = 1360;
const JPEG_QUALITY = 80;

/**
 * @param {string[]} sources CNXML image references ("../../media/NAME.jpg")
 * @param {string} mediaDir the folder holding the source images
 * @param {string} outDir the folder the prepared images are written to
 * @returns {Promise<Map<string, {href: string, width: number, height: number, bytes: number}>>}
 */
export async function prepareImages(sources, mediaDir, outDir) {
  const prepared = new Map();
  for (const source of new Set(sources)) {
    const name = path.basename(source);
    const original = await readFile(path.join(mediaDir, name));
    const image = await loadImage(original);
    const scale = Math.min(1, MAX_WIDTH_PIXELS / image.width);
    const width = Math.round(image.width * scale);
    const height = Math.round(image.height * scale);
    const canvas = createCanvas(width, height);
    const context = canvas.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    context.drawImage(image, 0, 0, width, height);
    const reencoded = await canvas.encode('jpeg', JPEG_QUALITY);
    const keepOriginal = scale === 1 && original.length <= reencoded.length;
    const bytes = keepOriginal ? original : reencoded;
    await writeFile(path.join(outDir, name), bytes);
    prepared.set(source, { href: name, width: image.width, height: image.height, bytes: bytes.length });
  }
  return prepared;
}
