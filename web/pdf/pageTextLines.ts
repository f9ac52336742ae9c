import { orderPositionedTextLines, type PositionedFragment } from './textLines';

/** What the line reader needs of a PDF page (pdf.js's page proxy satisfies it). */
export interface TextPage {
  getViewport(options: { scale: number }): {
    width: number;
    height: number;
    convertToViewportPoint(x: number, y: number): number[];
  };
  getTextContent(): Promise<{ items: ReadonlyArray<object> }>;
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
}

interface TextItemLike {
  str: string;
  transform?: number[];
  width?: number;
  height?: number;
  /** "ttb" marks vertical writing; "rtl" text written right to left. */
  dir?: string;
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
function extent(value: number | undefined, characters: number, perCharacter: number): number {
  return Math.max(value === undefined || Number.isFinite(value) ? (value ?? 0) : characters * perCharacter, 1);
}

const ESTIMATED_ADVANCE = 0.5;

/**
 * The item's box and direction. Horizontal text runs along the transform's x axis and rises
 * from its baseline; vertical writing hangs from its origin down the y axis, centred on it.
 */
function toFragment(item: TextItemLike, toViewport: (x: number, y: number) => number[]): TurnedFragment | undefined {
  const [a = 0, b = 0, c = 0, d = 0, e = 0, f = 0] = item.transform ?? [];
  const u = unit(a, b, [1, 0]);
  const v = unit(c, d, [0, 1]);
  const vertical = item.dir === 'ttb';
  const characters = [...item.str].length;
  const size = Math.hypot(a, b) || Math.hypot(c, d);
  const w = extent(item.width, vertical ? 1 : characters, vertical ? size : ESTIMATED_ADVANCE * size);
  const h = extent(item.height, vertical ? characters : 1, size);
  const origin = vertical ? [e - (w / 2) * u[0], f - (w / 2) * u[1]] : [e, f];
  const along = vertical ? [-v[0] * h, -v[1] * h] : [w * u[0], w * u[1]];
  const across = vertical ? [w * u[0], w * u[1]] : [h * v[0], h * v[1]];
  const corners = [
    origin,
    [origin[0] + along[0], origin[1] + along[1]],
    [origin[0] + across[0], origin[1] + across[1]],
    [origin[0] + along[0] + across[0], origin[1] + along[1] + across[1]],
  ].map(([x, y]) => toViewport(x, y));
  const xs = corners.map((p) => p[0]);
  const ys = corners.map((p) => p[1]);
  const angle = (Math.atan2(corners[1][1] - corners[0][1], corners[1][0] - corners[0][0]) * 180) / Math.PI;
  if (!Number.isFinite(angle) || ![...xs, ...ys].every(Number.isFinite)) return undefined;
  const turns = Math.floor(angle / 90 + 0.5);
  return {
    quarterTurns: (((turns % 4) + 4) % 4) as QuarterTurns,
    fragment: {
      text: item.str,
      left: Math.min(...xs),
      top: Math.min(...ys),
      right: Math.max(...xs),
      bottom: Math.max(...ys),
      ...(item.dir === 'rtl' || item.dir === 'ltr' ? { dir: item.dir } : {}),
    },
  };
}

/** The page's text lines: each text direction in its own upright frame, in reading order. */
export async function pageTextLines(page: TextPage): Promise<PageTextLine[]> {
  const viewport = page.getViewport({ scale: 1 });
  const { width: W, height: H } = viewport;
  const content = await page.getTextContent();
  const groups = new Map<QuarterTurns, PositionedFragment[]>();
  for (const item of content.items) {
    if (!isTextItem(item) || item.str.trim() === '' || !hasFiniteTransform(item)) continue;
    const turned = toFragment(item, (x, y) => viewport.convertToViewportPoint(x, y));
    if (!turned) continue;
    const { quarterTurns, fragment } = turned;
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
      lines.push({ text: line.text, page: mapBox(reading, frame.toPage), reading, framePageHeight: frame.height });
    }
  }
  return lines;
}
