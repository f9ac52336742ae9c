import { pageTextContent } from './pageTextContent';
import { orderPositionedTextLines, type PositionedFragment } from './textLines';

/** What the line reader needs of a PDF page (pdf.js's page proxy satisfies it). */
export interface TextPage {
  getViewport(options: { scale: number }): {
    width: number;
    height: number;
    convertToViewportPoint(x: number, y: number): number[];
  };
  getTextContent(): Promise<{ items: ReadonlyArray<object>; styles?: Readonly<Record<string, { fontFamily?: string }>> }>;
}

export interface TextBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type QuarterTurns = 0 | 1 | 2 | 3;

/** The upright frame of text that runs in one of four directions on a page. */
export interface ReadingFrame {
  quarterTurns: QuarterTurns;
  width: number;
  height: number;
  toReading(x: number, y: number): [number, number];
  toPage(x: number, y: number): [number, number];
}

/** One line of a page, with its box on the page and in its own upright frame. */
export interface PageTextLine {
  text: string;
  page: TextBox;
  reading: TextBox;
  framePageHeight: number;
  /** The type size most of the line is set in, in its reading frame. */
  size: number;
  /** Whether the line is set in a monospaced face (a listing), with the width of its characters. */
  preformatted: boolean;
  characterWidth: number;
}

interface TextItemLike {
  str: string;
  transform?: number[];
  width?: number;
  height?: number;
  /** "ttb" marks vertical writing; "rtl" text written right to left. */
  dir?: string;
  fontName?: string;
}

interface TurnedFragment {
  quarterTurns: QuarterTurns;
  fragment: PositionedFragment;
}

export function readingFrame(quarterTurns: QuarterTurns, W: number, H: number): ReadingFrame {
  switch (quarterTurns) {
    case 0:
      return { quarterTurns, width: W, height: H, toReading: (x, y) => [x, y], toPage: (x, y) => [x, y] };
    case 1:
      return { quarterTurns, width: H, height: W, toReading: (x, y) => [y, W - x], toPage: (x, y) => [W - y, x] };
    case 2:
      return {
        quarterTurns,
        width: W,
        height: H,
        toReading: (x, y) => [W - x, H - y],
        toPage: (x, y) => [W - x, H - y],
      };
    case 3:
      return { quarterTurns, width: H, height: W, toReading: (x, y) => [H - y, x], toPage: (x, y) => [y, H - x] };
  }
}

function mapBox(box: TextBox, map: (x: number, y: number) => [number, number]): TextBox {
  const [x1, y1] = map(box.left, box.top);
  const [x2, y2] = map(box.right, box.bottom);
  return { left: Math.min(x1, x2), top: Math.min(y1, y2), right: Math.max(x1, x2), bottom: Math.max(y1, y2) };
}

function isTextItem(item: object): item is TextItemLike {
  return typeof (item as { str?: unknown }).str === 'string';
}

function unit(x: number, y: number, fallback: [number, number]): [number, number] {
  const length = Math.hypot(x, y);
  return length > 0 ? [x / length, y / length] : fallback;
}

/** Whether an item's transform is usable (damaged files give NaN or infinities). */
function hasFiniteTransform(item: TextItemLike): boolean {
  return (item.transform ?? []).every((value) => Number.isFinite(value));
}

/** An item's extent, or an estimate from its characters when pdf.js could not measure it. */
function extent(value: number | undefined, estimate: () => number): number {
  return Math.max(value === undefined || Number.isFinite(value) ? (value ?? 0) : estimate(), 1);
}

const ESTIMATED_ADVANCE = 0.5;

/**
 * The item's box and direction. Horizontal text runs along the transform's x axis and rises
 * from its baseline; vertical writing hangs from its origin down the y axis, centred on it.
 */
function toFragment(item: TextItemLike, toViewport: (x: number, y: number) => number[]): TurnedFragment | undefined {
  const [a = 0, b = 0, c = 0, d = 0, e = 0, f = 0] = item.transform ?? [];
  const [ux, uy] = unit(a, b, [1, 0]);
  const [vx, vy] = unit(c, d, [0, 1]);
  const vertical = item.dir === 'ttb';
  const size = Math.hypot(a, b) || Math.hypot(c, d);
  const characters = () => [...item.str].length;
  const w = extent(item.width, () => (vertical ? size : ESTIMATED_ADVANCE * size * characters()));
  const h = extent(item.height, () => (vertical ? characters() * size : size));
  const [ox, oy] = vertical ? [e - (w / 2) * ux, f - (w / 2) * uy] : [e, f];
  const [alongX, alongY] = vertical ? [-vx * h, -vy * h] : [w * ux, w * uy];
  const [acrossX, acrossY] = vertical ? [w * ux, w * uy] : [h * vx, h * vy];
  const [x0, y0] = toViewport(ox, oy);
  const [x1, y1] = toViewport(ox + alongX, oy + alongY);
  const [x2, y2] = toViewport(ox + acrossX, oy + acrossY);
  const [x3, y3] = toViewport(ox + alongX + acrossX, oy + alongY + acrossY);
  const left = Math.min(x0, x1, x2, x3);
  const top = Math.min(y0, y1, y2, y3);
  const right = Math.max(x0, x1, x2, x3);
  const bottom = Math.max(y0, y1, y2, y3);
  const angle = (Math.atan2(y1 - y0, x1 - x0) * 180) / Math.PI;
  if (![angle, left, top, right, bottom].every(Number.isFinite)) return undefined;
  const turns = Math.floor(angle / 90 + 0.5);
  const fragment: PositionedFragment = { text: item.str, left, top, right, bottom };
  if (item.dir === 'rtl' || item.dir === 'ltr') fragment.dir = item.dir;
  return { quarterTurns: (((turns % 4) + 4) % 4) as QuarterTurns, fragment };
}

/** The page's text lines: each text direction in its own upright frame, in reading order. */
export async function pageTextLines(page: TextPage): Promise<PageTextLine[]> {
  const viewport = page.getViewport({ scale: 1 });
  const { width: W, height: H } = viewport;
  const content = await pageTextContent(page);
  const groups = new Map<QuarterTurns, PositionedFragment[]>();
  const toViewport = (x: number, y: number) => viewport.convertToViewportPoint(x, y);
  for (const item of content.items) {
    // A space item is kept: it marks a space between the words around it, however narrow.
    if (!isTextItem(item) || item.str === '' || !hasFiniteTransform(item)) continue;
    const turned = toFragment(item, toViewport);
    if (!turned) continue;
    const { quarterTurns, fragment } = turned;
    if (item.fontName !== undefined && content.styles?.[item.fontName]?.fontFamily === 'monospace') fragment.monospace = true;
    const group = groups.get(quarterTurns);
    if (group) group.push(fragment);
    else groups.set(quarterTurns, [fragment]);
  }
  const lines: PageTextLine[] = [];
  for (const [quarterTurns, fragments] of groups) {
    const frame = readingFrame(quarterTurns, W, H);
    const upright = fragments.map((fragment) => ({ ...fragment, ...mapBox(fragment, frame.toReading) }));
    for (const line of orderPositionedTextLines(upright, frame.width)) {
      const reading = { left: line.left, top: line.top, right: line.right, bottom: line.bottom };
      lines.push({
        text: line.text,
        page: mapBox(reading, frame.toPage),
        reading,
        framePageHeight: frame.height,
        size: line.size,
        preformatted: line.preformatted,
        characterWidth: line.characterWidth,
      });
    }
  }
  return lines;
}
