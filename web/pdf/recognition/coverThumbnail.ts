import { median } from '../lines/median';
import { renderPageCanvas, type ImagePage } from '../render/pageImages';

export interface CoverDocument {
  getPage(pageNumber: number): Promise<ImagePage>;
}

export const coverWidthPixels = 300;
const coverQuality = 0.8;
const inkSampleTarget = 2500;
const inkLuminanceDifference = 24;
const minInkShare = 0.004;

/**
 * Whether an RGBA image has ink: on a grid of about 2,500 samples, at least 0.4 % differ from the
 * median luminance by more than 24.
 */
export function hasInk(pixels: ArrayLike<number>, width: number, height: number): boolean {
  const step = Math.max(1, Math.floor(Math.sqrt((width * height) / inkSampleTarget)));
  const samples: number[] = [];
  for (let y = 0; y < height; y += step) {
    for (let x = 0; x < width; x += step) {
      const i = (y * width + x) * 4;
      samples.push(0.2126 * pixels[i] + 0.7152 * pixels[i + 1] + 0.0722 * pixels[i + 2]);
    }
  }
  if (samples.length === 0) return false;
  const middle = median(samples);
  const inked = samples.filter((luminance) => Math.abs(luminance - middle) > inkLuminanceDifference).length;
  return inked >= minInkShare * samples.length;
}

/** The book's first page, 300 pixels wide, as a JPEG data address; nothing for a blank page or on any failure. */
export async function renderPdfCover(document: CoverDocument): Promise<string | undefined> {
  try {
    const page = await document.getPage(1);
    const canvas = await renderPageCanvas(page, coverWidthPixels / page.getViewport({ scale: 1 }).width);
    if (!canvas?.context) return undefined;
    const pixels = canvas.context.getImageData(0, 0, canvas.width, canvas.height).data;
    if (!hasInk(pixels, canvas.width, canvas.height)) return undefined;
    return await canvas.toJpegDataUrl(coverQuality);
  } catch {
    return undefined;
  }
}
