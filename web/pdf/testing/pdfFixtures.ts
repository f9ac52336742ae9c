import {
  beginText,
  degrees,
  endText,
  setFontAndSize,
  setTextMatrix,
  showText,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFOperator,
  PDFOperatorNames,
  PDFString,
  rgb,
  StandardFonts,
  type PDFFont,
  type PDFPage,
} from 'pdf-lib';

/**
 * Small PDFs built at test time. Positions are given from the page's top-left corner in points
 * (y downwards, like the analysis), and converted to PDF user space here.
 */

export interface TextSpec {
  text: string;
  /** Left edge of the text (for rotated text: where the baseline starts). */
  x: number;
  /** Baseline distance from the top of the page. */
  y: number;
  size?: number;
  /** Counter-clockwise rotation of the text in degrees (90: bottom-to-top). */
  rotate?: number;
  /** Draw with the built-in CJK font (Identity-H with a ToUnicode map, not embedded). */
  cjk?: boolean;
  /** Draw with the built-in CJK font in vertical writing (Identity-V), top to bottom from (x, y). */
  vertical?: boolean;
  /** The text matrix written as is, for damaged files (implies the CJK font). */
  rawMatrix?: string;
  /** Draw with Courier, a monospaced face (listings), instead of Helvetica. */
  monospace?: boolean;
}

export interface PageSpec {
  width?: number;
  height?: number;
  /** The page's own /Rotate entry. */
  rotate?: number;
  texts: TextSpec[];
  /** Filled rectangles (for instance a figure), from the top-left in points. */
  boxes?: Array<{ x: number; y: number; width: number; height: number }>;
}

export interface PdfSpec {
  pages: PageSpec[];
  title?: string;
  /** XMP dc:title. */
  xmpTitle?: string;
}

export const A4 = { width: 595, height: 842 } as const;

function xmpPacket(title: string): string {
  const escaped = title.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  return `<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:title><rdf:Alt><rdf:li xml:lang="x-default">${escaped}</rdf:li></rdf:Alt></dc:title>
</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>`;
}

class CjkFont {
  private readonly used = new Set<number>();
  readonly name = PDFName.of('FCJK');
  readonly verticalName = PDFName.of('FCJKV');

  constructor(private readonly document: PDFDocument) {}

  encode(text: string): PDFHexString {
    let hex = '';
    for (const char of text) {
      const code = char.codePointAt(0)!;
      if (code > 0xffff) throw new Error('CJK fixture font covers the BMP only');
      this.used.add(code);
      hex += code.toString(16).padStart(4, '0');
    }
    return PDFHexString.of(hex);
  }

  register(pages: PDFPage[]): void {
    if (this.used.size === 0) return;
    const context = this.document.context;
    const entries = [...this.used].map((code) => {
      const hex = code.toString(16).padStart(4, '0');
      return `<${hex}> <${hex}>`;
    });
    const cmap = [
      '/CIDInit /ProcSet findresource begin 12 dict begin begincmap',
      '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
      '/CMapName /Adobe-Identity-UCS def /CMapType 2 def',
      '1 begincodespacerange <0000> <FFFF> endcodespacerange',
      ...chunks(entries, 100).map((part) => `${part.length} beginbfchar\n${part.join('\n')}\nendbfchar`),
      'endcmap CMapName currentdict /CMap defineresource pop end end',
    ].join('\n');
    const toUnicode = context.register(context.stream(cmap));
    const descriptor = context.register(
      context.obj({
        Type: 'FontDescriptor',
        FontName: 'FixtureCJK',
        Flags: 4,
        FontBBox: [0, -120, 1000, 880],
        ItalicAngle: 0,
        Ascent: 880,
        Descent: -120,
        CapHeight: 700,
        StemV: 80,
      }),
    );
    const descendant = context.register(
      context.obj({
        Type: 'Font',
        Subtype: 'CIDFontType2',
        BaseFont: 'FixtureCJK',
        CIDSystemInfo: { Registry: PDFString.of('Adobe'), Ordering: PDFString.of('Identity'), Supplement: 0 },
        FontDescriptor: descriptor,
        DW: 1000,
        CIDToGIDMap: 'Identity',
      }),
    );
    const font = (encoding: string) =>
      context.register(
        context.obj({
          Type: 'Font',
          Subtype: 'Type0',
          BaseFont: 'FixtureCJK',
          Encoding: encoding,
          DescendantFonts: [descendant],
          ToUnicode: toUnicode,
        }),
      );
    const horizontal = font('Identity-H');
    const vertical = font('Identity-V');
    for (const page of pages) {
      page.node.setFontDictionary(this.name, horizontal);
      page.node.setFontDictionary(this.verticalName, vertical);
    }
  }
}

function chunks<T>(items: T[], size: number): T[][] {
  const result: T[][] = [];
  for (let i = 0; i < items.length; i += size) result.push(items.slice(i, i + size));
  return result;
}

function drawCjk(page: PDFPage, font: CjkFont, spec: TextSpec, size: number): void {
  const angle = ((spec.rotate ?? 0) * Math.PI) / 180;
  const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
  const matrix =
    spec.rawMatrix !== undefined
      ? PDFOperator.of(PDFOperatorNames.SetTextMatrix, spec.rawMatrix.split(' '))
      : setTextMatrix(cos, sin, -sin, cos, spec.x, page.getHeight() - spec.y);
  page.pushOperators(
    beginText(),
    setFontAndSize((spec.vertical ? font.verticalName : font.name).asString().slice(1), size),
    matrix,
    showText(font.encode(spec.text)),
    endText(),
  );
}

/** Builds a PDF from page descriptions with Helvetica text. */
export async function buildPdf(spec: PdfSpec): Promise<Uint8Array> {
  const document = await PDFDocument.create();
  const helvetica: PDFFont = await document.embedFont(StandardFonts.Helvetica);
  let courier: PDFFont | undefined;
  const cjk = new CjkFont(document);
  const pages: PDFPage[] = [];
  for (const pageSpec of spec.pages) {
    const page = document.addPage([pageSpec.width ?? A4.width, pageSpec.height ?? A4.height]);
    if (pageSpec.rotate) page.setRotation(degrees(pageSpec.rotate));
    for (const box of pageSpec.boxes ?? []) {
      page.drawRectangle({
        x: box.x,
        y: page.getHeight() - box.y - box.height,
        width: box.width,
        height: box.height,
        color: rgb(0.4, 0.5, 0.6),
      });
    }
    for (const text of pageSpec.texts) {
      const size = text.size ?? 10;
      if (text.cjk || text.vertical || text.rawMatrix !== undefined) drawCjk(page, cjk, text, size);
      else {
        if (text.monospace) courier ??= await document.embedFont(StandardFonts.Courier);
        page.drawText(text.text, {
          x: text.x,
          y: page.getHeight() - text.y,
          size,
          font: text.monospace ? courier : helvetica,
          rotate: degrees(text.rotate ?? 0),
        });
      }
    }
    pages.push(page);
  }
  cjk.register(pages);
  if (spec.title !== undefined) document.setTitle(spec.title);
  if (spec.xmpTitle !== undefined) {
    const metadata = document.context.stream(xmpPacket(spec.xmpTitle), { Type: 'Metadata', Subtype: 'XML' });
    document.catalog.set(PDFName.of('Metadata'), document.context.register(metadata));
  }
  return document.save({ useObjectStreams: false });
}

/** Lines of running text, one TextSpec per line, starting at the given baseline. */
export function textBlock(
  lines: readonly string[],
  options: { x: number; y: number; size?: number; leading?: number },
): TextSpec[] {
  const size = options.size ?? 10;
  const leading = options.leading ?? size * 1.2;
  return lines.map((text, index) => ({ text, x: options.x, y: options.y + index * leading, size }));
}

let helvetica: Promise<PDFFont> | undefined;

function helveticaFont(): Promise<PDFFont> {
  helvetica ??= PDFDocument.create().then((document) => document.embedFont(StandardFonts.Helvetica));
  return helvetica;
}

/** The width of a text in Helvetica at `size`, in points. */
export async function textWidth(text: string, size = 10): Promise<number> {
  return (await helveticaFont()).widthOfTextAtSize(text, size);
}

/** Breaks a text into Helvetica lines no wider than `width` points at `size`. */
export async function wrapText(text: string, width: number, size = 10): Promise<string[]> {
  const font = await helveticaFont();
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/)) {
    const candidate = line === '' ? word : `${line} ${word}`;
    if (line !== '' && font.widthOfTextAtSize(candidate, size) > width) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

/**
 * A PDF written object by object (numbered from 1, the first being the catalog), for files
 * that pdf-lib would refuse to make: broken trees, wrong counts and other hostile structures.
 */
export function rawPdf(objects: readonly string[]): Uint8Array {
  let out = '%PDF-1.7\n';
  const offsets: number[] = [];
  objects.forEach((body, index) => {
    offsets.push(out.length);
    out += `${index + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(out);
}
