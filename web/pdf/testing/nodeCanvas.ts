import { createCanvas } from '@napi-rs/canvas';
import type { CanvasContext, CanvasFactory } from '../render/canvasFactory';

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
        const bytes = await canvas.encode('jpeg', Math.round(quality * 100));
        return `data:image/jpeg;base64,${bytes.toString('base64')}`;
      },
    };
  },
};
