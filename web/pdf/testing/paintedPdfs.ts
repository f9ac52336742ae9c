import { PDFDocument, PDFName, StandardFonts, type PDFContext, type PDFRef } from 'pdf-lib';
import { A4, type TextSpec } from './pdfFixtures';

/**
 * PDFs that paint: vector paths, image objects, inline images and form objects written as raw
 * content operators, with Helvetica text on top (Courier where the text is monospaced). Positions are given from the page's top-left
 * corner in points, like the analysis sees them.
 */

export interface ImageSpec {
  width: number;
  height: number;
  /** Grey levels, one byte per pixel; a checkerboard by default. */
  pixels?: Uint8Array;
  /** Raw stream bytes under a filter, for deliberately broken images. */
  raw?: { filter: string; bytes: Uint8Array };
}

export interface FormSpec {
  bbox: [number, number, number, number];
  matrix?: [number, number, number, number, number, number];
  /** Content in the form's own space (y upwards). */
  content: string;
}

export interface PaintedPageSpec {
  width?: number;
  height?: number;
  texts?: TextSpec[];
  /** Operators painted under the text. Build them with the helpers below. */
  paint?: Array<(page: PageGeometry) => string>;
  images?: Record<string, ImageSpec>;
  forms?: Record<string, FormSpec>;
}

export interface PageGeometry {
  width: number;
  height: number;
}

/** A filled rectangle, from the top-left in points. */
export const filledRect =
  (x: number, y: number, width: number, height: number, grey = 0.5) =>
  (page: PageGeometry) =>
    `${grey} g ${x} ${page.height - y - height} ${width} ${height} re f`;

/** A stroked line between two points given from the top-left. */
export const strokedLine =
  (x1: number, y1: number, x2: number, y2: number) =>
  (page: PageGeometry) =>
    `0 G 1 w ${x1} ${page.height - y1} m ${x2} ${page.height - y2} l S`;

/** An image object painted over a rectangle given from the top-left. */
export const imageAt =
  (name: string, x: number, y: number, width: number, height: number) =>
  (page: PageGeometry) =>
    `q ${width} 0 0 ${height} ${x} ${page.height - y - height} cm /${name} Do Q`;

/** A form object drawn with the current matrix moved to a point given from the top-left. */
export const formAt =
  (name: string, x: number, y: number) =>
  (page: PageGeometry) =>
    `q 1 0 0 1 ${x} ${page.height - y} cm /${name} Do Q`;

/** A small inline grey image over a rectangle given from the top-left. */
export const inlineImageAt =
  (x: number, y: number, width: number, height: number) =>
  (page: PageGeometry) =>
    `q ${width} 0 0 ${height} ${x} ${page.height - y - height} cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 00FF8040> EI Q`;

function checkerboard(width: number, height: number): Uint8Array {
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) pixels[y * width + x] = (x + y) % 2 === 0 ? 40 : 220;
  }
  return pixels;
}

function imageObject(context: PDFContext, spec: ImageSpec): PDFRef {
  const dictionary = {
    Type: 'XObject',
    Subtype: 'Image',
    Width: spec.width,
    Height: spec.height,
    ColorSpace: 'DeviceGray',
    BitsPerComponent: 8,
    ...(spec.raw ? { Filter: spec.raw.filter } : {}),
  };
  const bytes = spec.raw?.bytes ?? spec.pixels ?? checkerboard(spec.width, spec.height);
  return context.register(context.stream(bytes, dictionary));
}

/** Builds a PDF of painted pages. */
export async function buildPaintedPdf(pages: readonly PaintedPageSpec[]): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const helvetica = await document.embedFont(StandardFonts.Helvetica);
  const courier = await document.embedFont(StandardFonts.Courier);
  const context = document.context;
  for (const spec of pages) {
    const geometry = { width: spec.width ?? A4.width, height: spec.height ?? A4.height };
    const page = document.addPage([geometry.width, geometry.height]);
    const images = Object.entries(spec.images ?? {}).map(([name, image]) => [name, imageObject(context, image)] as const);
    for (const [name, ref] of images) page.node.setXObject(PDFName.of(name), ref);
    for (const [name, form] of Object.entries(spec.forms ?? {})) {
      const ref = context.register(
        context.stream(form.content, {
          Type: 'XObject',
          Subtype: 'Form',
          BBox: form.bbox,
          ...(form.matrix ? { Matrix: form.matrix } : {}),
          Resources: { XObject: Object.fromEntries(images) },
        }),
      );
      page.node.setXObject(PDFName.of(name), ref);
    }
    const paint = (spec.paint ?? []).map((operator) => operator(geometry)).join('\n');
    if (paint !== '') page.node.addContentStream(context.register(context.stream(paint)));
    for (const text of spec.texts ?? []) {
      page.drawText(text.text, { x: text.x, y: geometry.height - text.y, size: text.size ?? 10, font: text.monospace ? courier : helvetica });
    }
  }
  return document.save({ useObjectStreams: false });
}
