import { characterCount } from './characterCount';
import { placeMarginLabels } from './marginLabels';
import { withoutMarginMarks } from './marginMarks';
import { median } from './median';
import { monospacedFontNames } from './monospacedFonts';
import { pageTextContent } from './pageTextContent';
import { orderPositionedTextLines, type PositionedFragment } from './textLines';

/** What the line reader needs of a PDF page (pdf.js's page proxy satisfies it). */
export interface TextPage {
  getViewport(options: { scale: number }): {
    width: number;
    height: number;
    /** The transform from the page's space to the viewport's, [a, b, c, d, e, f] as pdf.js gives it. */
    transform: readonly number[];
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
  /** Whether a preformatted line opens with a word in a face of prose: a sentence that runs into code. */
  opensWithProse?: boolean;
  /** Whether a line mostly in a face of prose opens with code: a listing's row with a long result beside its code. */
  opensWithCode?: boolean;
  /** A name set in the margin beside the item it labels, read as a line of its own. */
  marginLabel?: boolean;
  /**
   * The length of the margin labels and their space that open a heading's text ("M 1 " before
   * "1.1 Über Lizenzkompetenz"): the heading's kind is told from the rest.
   */
  labelLength?: number;
  /** A note set in the page's outer margin, beside the text block (see `marginNotes.ts`). */
  inMargin?: boolean;
  /**
   * The face the whole line is set in, as the text layer names it (bold and italic are faces of
   * their own); none where its words are set in more than one.
   */
  face?: string;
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
  /** How far its direction turns from the nearest quarter turn, in degrees. */
  slant: number;
  /** Its type size. */
  size: number;
  /** How far it runs along its direction. */
  length: number;
  /** Whether its glyphs do not stand square on its baseline: the baseline slanted under upright letters. */
  sheared: boolean;
}

/** Text turned this far or more from every quarter turn runs across the page on a slant. */
const MIN_SLANT = 15;
/**
 * A slanted text this many times the page's usual type size, or running this share of the page's
 * smaller side, is a watermark, not the page's text.
 */
const WATERMARK_SIZE = 1.5;
const WATERMARK_LENGTH = 0.3;
/**
 * A watermark is turned whole, its letters square on its baseline; a line whose baseline is
 * slanted under letters that stand otherwise (the cosine of the angle between its axes beyond
 * this) is text set sheared on purpose, and read.
 */
const MAX_TURNED_SKEW = 0.17;
/**
 * A line of horizontal rule glyphs and fleurons only: an ornament drawn with a font (under a title,
 * between scenes). Its glyph box can stand far above the mark itself, so it is neither text nor a
 * place in the reading order. Vertical and corner pieces draw outlines and frames, and are read;
 * where a listing draws with rule glyphs in a monospaced face, its lines of them alone are kept.
 */
const ORNAMENT = /^[\s\u2500\u2501\u2504\u2505\u2508\u2509\u254C\u254D\u2550\u2574\u2576\u2578\u257A\u257C\u257E\u2619\u2766\u2767\u{1F650}-\u{1F67F}]+$/u;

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

/** Whether an item's transform is usable (damaged files give NaN or infinities). */
function hasFiniteTransform(item: TextItemLike): boolean {
  return (item.transform ?? []).every((value) => Number.isFinite(value));
}

/** An item's extent as pdf.js measured it (at least 1), or undefined where it could not. */
function measuredExtent(value: number | undefined): number | undefined {
  return value === undefined || Number.isFinite(value) ? Math.max(value ?? 0, 1) : undefined;
}

const ESTIMATED_ADVANCE = 0.5;
/** A mirrored item's axes lean at most this share of its size off the page's. */
const MIRROR_SKEW = 0.01;

function transformAt(transform: readonly number[] | undefined, index: number): number {
  const value = transform?.[index];
  return value === undefined ? 0 : value;
}

/**
 * Whether the item is upright text drawn mirrored left to right: a logo's reversed letter (the E
 * of XeTeX). Its glyph runs leftwards from its origin, and pdf.js gives the text set after it in
 * the same item, which runs on rightwards from there; it is read as upright text of its line.
 */
function isMirroredUpright(item: TextItemLike): boolean {
  const a = transformAt(item.transform, 0);
  const b = transformAt(item.transform, 1);
  const c = transformAt(item.transform, 2);
  const d = transformAt(item.transform, 3);
  return item.dir !== 'ttb' && a < 0 && d > 0 && Math.abs(b) <= MIRROR_SKEW * -a && Math.abs(c) <= MIRROR_SKEW * d;
}

/** The advance of a mirrored item's first glyph, estimated as its characters' mean. */
function firstGlyphAdvance(item: TextItemLike): number {
  const width = measuredExtent(item.width);
  return width === undefined ? 0 : width / Math.max(1, characterCount(item.str));
}

/** A point of the page's space in the viewport, as pdf.js maps it: x, then y. */
function viewportX(view: readonly number[], x: number, y: number): number {
  return x * view[0] + y * view[2] + view[4];
}

function viewportY(view: readonly number[], x: number, y: number): number {
  return x * view[1] + y * view[3] + view[5];
}

/**
 * The item's box and direction. Horizontal text runs along the transform's x axis and rises
 * from its baseline; vertical writing hangs from its origin down the y axis, centred on it.
 * Where pdf.js could not measure an extent, it is estimated from the item's characters. Its
 * corners are mapped into the viewport (`view`, the viewport's transform) one number at a time.
 */
function toFragment(item: TextItemLike, view: readonly number[]): TurnedFragment | undefined {
  const transform = item.transform;
  const mirrored = isMirroredUpright(item);
  const a = mirrored ? -transformAt(transform, 0) : transformAt(transform, 0);
  const b = transformAt(transform, 1);
  const c = transformAt(transform, 2);
  const d = transformAt(transform, 3);
  const e = mirrored ? transformAt(transform, 4) - firstGlyphAdvance(item) : transformAt(transform, 4);
  const f = transformAt(transform, 5);
  // The unit vectors along the transform's axes (the page's own axes where one has no length).
  const xLength = Math.hypot(a, b);
  const yLength = Math.hypot(c, d);
  const ux = xLength > 0 ? a / xLength : 1;
  const uy = xLength > 0 ? b / xLength : 0;
  const vx = yLength > 0 ? c / yLength : 0;
  const vy = yLength > 0 ? d / yLength : 1;
  const vertical = item.dir === 'ttb';
  const size = xLength || yLength;
  const w =
    measuredExtent(item.width) ??
    Math.max(vertical ? size : ESTIMATED_ADVANCE * size * characterCount(item.str), 1);
  const h = measuredExtent(item.height) ?? Math.max(vertical ? characterCount(item.str) * size : size, 1);
  const ox = vertical ? e - (w / 2) * ux : e;
  const oy = vertical ? f - (w / 2) * uy : f;
  const alongX = vertical ? -vx * h : w * ux;
  const alongY = vertical ? -vy * h : w * uy;
  const acrossX = vertical ? w * ux : h * vx;
  const acrossY = vertical ? w * uy : h * vy;
  const x0 = viewportX(view, ox, oy);
  const y0 = viewportY(view, ox, oy);
  const x1 = viewportX(view, ox + alongX, oy + alongY);
  const y1 = viewportY(view, ox + alongX, oy + alongY);
  const x2 = viewportX(view, ox + acrossX, oy + acrossY);
  const y2 = viewportY(view, ox + acrossX, oy + acrossY);
  const x3 = viewportX(view, ox + alongX + acrossX, oy + alongY + acrossY);
  const y3 = viewportY(view, ox + alongX + acrossX, oy + alongY + acrossY);
  const left = Math.min(x0, x1, x2, x3);
  const top = Math.min(y0, y1, y2, y3);
  const right = Math.max(x0, x1, x2, x3);
  const bottom = Math.max(y0, y1, y2, y3);
  const angle = (Math.atan2(y1 - y0, x1 - x0) * 180) / Math.PI;
  const finite = Number.isFinite(left) && Number.isFinite(top) && Number.isFinite(right) && Number.isFinite(bottom);
  if (!finite || !Number.isFinite(angle)) return undefined;
  const turns = Math.floor(angle / 90 + 0.5);
  const fragment: PositionedFragment = { text: item.str, left, top, right, bottom };
  if (item.dir === 'rtl' || item.dir === 'ltr') fragment.dir = item.dir;
  const sheared = Math.abs(ux * vx + uy * vy) > MAX_TURNED_SKEW;
  return { quarterTurns: (((turns % 4) + 4) % 4) as QuarterTurns, fragment, slant: Math.abs(angle - 90 * turns), size, length: vertical ? h : w, sheared };
}

/** The page's text lines: each text direction in its own upright frame, in reading order. */
export async function pageTextLines(page: TextPage): Promise<PageTextLine[]> {
  const viewport = page.getViewport({ scale: 1 });
  const { width: W, height: H } = viewport;
  const content = await pageTextContent(page);
  const groups = new Map<QuarterTurns, PositionedFragment[]>();
  const monospaced = monospacedFontNames(content.items, content.styles);
  const turnedItems: TurnedFragment[] = [];
  const sizes: number[] = [];
  for (let index = 0; index < content.items.length; index += 1) {
    const item = content.items[index];
    // A space item is kept: it marks a space between the words around it, however narrow.
    if (!isTextItem(item) || item.str === '' || !hasFiniteTransform(item)) continue;
    const turned = toFragment(item, viewport.transform);
    if (!turned) continue;
    if (item.fontName !== undefined) {
      turned.fragment.face = item.fontName;
      if (monospaced.has(item.fontName)) turned.fragment.monospace = true;
    }
    turnedItems.push(turned);
    sizes.push(turned.size);
  }
  // A large text turned on a slant across the page (a copyright or draft mark) is left unread.
  const usualSize = median(sizes);
  for (let index = 0; index < turnedItems.length; index += 1) {
    const turned = turnedItems[index];
    const crossesPage = turned.size >= WATERMARK_SIZE * usualSize || turned.length >= WATERMARK_LENGTH * Math.min(W, H);
    const { quarterTurns, fragment } = turned;
    if (turned.slant >= MIN_SLANT && crossesPage) {
      if (!turned.sheared) continue;
      // Its box spans every row its slant crosses: it is read as a line of its own, at its middle.
      const middle = (fragment.top + fragment.bottom) / 2;
      fragment.top = middle - turned.size / 2;
      fragment.bottom = middle + turned.size / 2;
    }
    const group = groups.get(quarterTurns);
    if (group) group.push(fragment);
    else groups.set(quarterTurns, [fragment]);
  }
  const directions: PageTextLine[][] = [];
  for (const [quarterTurns, fragments] of groups) {
    const frameLines: PageTextLine[] = [];
    const frame = readingFrame(quarterTurns, W, H);
    // Upright text is read as it stands (its boxes are their own upright boxes).
    const upright =
      quarterTurns === 0 ? fragments : fragments.map((fragment) => ({ ...fragment, ...mapBox(fragment, frame.toReading) }));
    const drawsWithRules = fragments.some((fragment) => fragment.monospace && ORNAMENT.test(fragment.text));
    const lines = orderPositionedTextLines(upright, frame.width, frame.height);
    for (let index = 0; index < lines.length; index += 1) {
      const line = lines[index];
      if (!drawsWithRules && !line.preformatted && ORNAMENT.test(line.text)) continue;
      const reading = { left: line.left, top: line.top, right: line.right, bottom: line.bottom };
      // An upright line's box on the page is its reading box (a line's box is never empty).
      const page = quarterTurns === 0 ? { ...reading } : mapBox(reading, frame.toPage);
      const frameLine: PageTextLine = {
        text: line.text,
        page,
        reading,
        framePageHeight: frame.height,
        size: line.size,
        preformatted: line.preformatted,
        characterWidth: line.characterWidth,
      };
      if (line.opensWithProse) frameLine.opensWithProse = true;
      if (line.opensWithCode) frameLine.opensWithCode = true;
      if (line.inMargin) frameLine.inMargin = true;
      if (line.face !== undefined) frameLine.face = line.face;
      frameLines.push(frameLine);
    }
    directions.push(placeMarginLabels(frameLines));
  }
  return withoutMarginMarks(directions).flat();
}
