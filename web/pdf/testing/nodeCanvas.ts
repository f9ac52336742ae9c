import { createCanvas } from '@napi-rs/canvas';
import type { CanvasContext, CanvasFactory } from '../render/canvasFactory';

const encoding = new Set<Promise<unknown>>();

/**
 * Resolves once no page image is being encoded. The encoder works on threads of its own, in real
 * time, so a test that moves a fake clock waits for it before each step lest the clock outrun it.
 */
export async function canvasEncodesSettled(): Promise<void> {
  while (encoding.size > 0) await Promise.allSettled([...encoding]);
}

/** Page canvases for Node, backed by @napi-rs/canvas (the canvas pdf.js itself uses there). */
export const nodeCanvasFactory: CanvasFactory = {
  create(width, height) {
    const canvas = createCanvas(width, height);
    const context = canvas.getContext('2d', { alpha: false }) as unknown as CanvasContext;
    return {
      width,
      height,
      canvas,
      context,
      toJpegDataUrl: async (quality) => {
        const encoded = canvas.encode('jpeg', Math.round(quality * 100));
        encoding.add(encoded);
        const bytes = await encoded.finally(() => encoding.delete(encoded));
        return `data:image/jpeg;base64,${bytes.toString('base64')}`;
      },
    };
  },
};
