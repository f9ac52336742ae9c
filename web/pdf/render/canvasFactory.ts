/**
 * Where page images are drawn: a canvas of a given size with an opaque two-dimensional context,
 * its pixels and its JPEG encoding. The browser's canvas is the default; Node tests and
 * benchmarks install one backed by @napi-rs/canvas.
 */

/** The part of a two-dimensional context that page images use. */
export interface CanvasContext {
  fillStyle: unknown;
  fillRect(x: number, y: number, width: number, height: number): void;
  drawImage(
    image: unknown,
    sx: number,
    sy: number,
    sw: number,
    sh: number,
    dx: number,
    dy: number,
    dw: number,
    dh: number,
  ): void;
  getImageData(x: number, y: number, width: number, height: number): { data: ArrayLike<number> };
}

export interface PageCanvas {
  readonly width: number;
  readonly height: number;
  /** The platform canvas, as the PDF renderer and `drawImage` take it. */
  readonly canvas: unknown;
  /** The opaque context, or null when the platform gives none. */
  readonly context: CanvasContext | null;
  /** The canvas as a JPEG data address ("data:image/jpeg;base64,..."). */
  toJpegDataUrl(quality: number): Promise<string>;
}

export interface CanvasFactory {
  create(width: number, height: number): PageCanvas;
}

function blobDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the encoded image'));
    reader.readAsDataURL(blob);
  });
}

export const browserCanvasFactory: CanvasFactory = {
  create(width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { alpha: false }) as CanvasContext | null;
    return {
      width,
      height,
      canvas,
      context,
      toJpegDataUrl: (quality) =>
        new Promise<Blob>((resolve, reject) => {
          canvas.toBlob(
            (blob) => (blob ? resolve(blob) : reject(new Error('The canvas could not be encoded as JPEG'))),
            'image/jpeg',
            quality,
          );
        }).then(blobDataUrl),
    };
  },
};

let factory: CanvasFactory = browserCanvasFactory;

export function canvasFactory(): CanvasFactory {
  return factory;
}

/** Installs the canvas of the platform; without an argument, restores the browser's. */
export function setCanvasFactory(next?: CanvasFactory): void {
  factory = next ?? browserCanvasFactory;
}

/** A canvas of the given size, filled white, or nothing when the platform gives no context. */
export function whiteCanvas(width: number, height: number): { canvas: PageCanvas; context: CanvasContext } | undefined {
  const canvas = factory.create(width, height);
  const context = canvas.context;
  if (!context) return undefined;
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, width, height);
  return { canvas, context };
}
