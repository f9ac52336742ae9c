import type { ContentBlock } from '../../store';
import { isBareCellBlock, isTableCaptionText } from '../lines/blockTests';
import { alphabeticWordCount } from '../lines/lineKinds';
import { median } from '../lines/median';
import { textCoverage, type Rect } from './regions';

/** What figure resolution reads of a block. */
export type FigureBlock = Pick<ContentBlock, 'blockId' | 'kind' | 'text' | 'rect' | 'readingOrder'>;

/** A figure as resolution finds it, before it is numbered. */
export interface ResolvedFigure {
  rect: Rect;
  beforeBlockId: string | null;
  containedBlockIds: string[];
  captionBlockId?: string;
  captionText?: string;
}

export interface ResolveFiguresOptions {
  /** Largest share of an uncaptioned region that flow prose may cover. */
  maxTextCoverage?: number;
  /** Page height ÷ width. */
  pageAspect?: number;
  /** Whether the page paints an image inside a region; without it no region is taken for a picture by its images. */
  paintsImage?: (region: Rect) => boolean;
}

export const captionGap = 0.06;
export const maxFallbackCaptionGap = 0.15;
export const maxSwallowedProseShare = 0.5;
export const maxSwallowedBlockShare = 0.9;
const minProseWords = 8;
const minProseBlocksForShare = 4;
const minWordyBlocksForShare = 5;
const minWordyBlockWords = 3;
const maxBareCellShareOfSwallowed = 0.4;
const minPanelLines = 2;
const minPanelWords = 2;
const minPanelTextHeightShare = 0.7;
const minPanelHeightShare = 0.5;
const maxPanelLineGapFactor = 1;
const minCodeBoxRows = 2;
const minCodeBoxListingShare = 0.5;
const minCodeBoxStackShare = 0.5;

const bottom = (r: Rect) => r.y + r.height;
const right = (r: Rect) => r.x + r.width;
const centreX = (r: Rect) => r.x + r.width / 2;
const centreY = (r: Rect) => r.y + r.height / 2;

function overlapsHorizontally(a: Rect, b: Rect): boolean {
  return Math.min(right(a), right(b)) - Math.max(a.x, b.x) > 0;
}

function overlapsVertically(a: Rect, top: number, bottomEdge: number): boolean {
  return Math.min(bottom(a), bottomEdge) - Math.max(a.y, top) > 0;
}

/** A block that is not a table cell and has at least 8 words. */
export function isProseBlock(block: Pick<FigureBlock, 'text'>): boolean {
  return !isBareCellBlock(block) && alphabeticWordCount(block.text) >= minProseWords;
}

function isFlowProse(block: FigureBlock): boolean {
  return isProseBlock(block) && block.kind !== 'caption' && block.kind !== 'heading';
}

function isNextTo(caption: Rect, region: Rect, sideGap: number): boolean {
  if (
    overlapsHorizontally(caption, region) &&
    (Math.abs(caption.y - bottom(region)) < captionGap || Math.abs(region.y - bottom(caption)) < captionGap)
  ) {
    return true;
  }
  return (
    overlapsVertically(caption, region.y, bottom(region)) &&
    (Math.abs(caption.x - right(region)) < sideGap || Math.abs(region.x - right(caption)) < sideGap)
  );
}

function centreInside(block: FigureBlock, region: Rect): boolean {
  const x = centreX(block.rect);
  const y = centreY(block.rect);
  return x >= region.x && x <= right(region) && y >= region.y && y <= bottom(region);
}

/** The most words of a drawing's label that its type made a heading ("Counter Clockwise Triangle"). */
const maxHeadingLabelWords = 6;
/** How far off the caption's centre (a share of the page's width) a figure set centred over it may stand. */
const maxCentreOffset = 0.02;
/** A section's number or letter opening a heading: "2", "1.3", "IV.", "A.". */
const SECTION_NUMBER = /^(?:\d|[IVXLC]+\.|[A-Z]\.\s)/u;

/** Whether a heading is short, unnumbered and no sentence: it may be a drawing's label set in large type. */
function mayBeHeadingLabel(block: FigureBlock): boolean {
  const text = block.text.trim();
  return (
    block.kind === 'heading' &&
    !SECTION_NUMBER.test(text) &&
    !/[.!?]$/u.test(text) &&
    alphabeticWordCount(text) <= maxHeadingLabelWords
  );
}

function containedBlocks<B extends FigureBlock>(blocks: readonly B[], region: Rect, caption: B | undefined): B[] {
  const headingsCount = caption !== undefined && isTableCaptionText(caption.text.trim());
  const labelsCount = caption !== undefined && !headingsCount;
  return blocks.filter(
    (block) =>
      block.kind !== 'caption' &&
      (block.kind !== 'heading' || headingsCount || (labelsCount && mayBeHeadingLabel(block))) &&
      centreInside(block, region),
  );
}

/**
 * A captioned drawing with its labels set beside it in heading type ("Border (Counter Clockwise)"
 * right of the drawing): the drawing and its labels are set centred over their caption as one
 * picture, so where the drawing alone stands off the caption's centre and the drawing with the
 * short headings beside it (their middles within its height) stands over it, they are the region.
 */
function withLabelsBeside(blocks: readonly FigureBlock[], region: Rect, caption: FigureBlock): Rect {
  const centre = centreX(caption.rect);
  if (isTableCaptionText(caption.text.trim()) || Math.abs(centreX(region) - centre) <= maxCentreOffset) return region;
  const beside = blocks.filter((block) => {
    const middle = centreY(block.rect);
    return middle >= region.y && middle <= bottom(region) && !overlapsHorizontally(block.rect, region) && mayBeHeadingLabel(block);
  });
  if (beside.length === 0) return region;
  const left = Math.min(region.x, ...beside.map((block) => block.rect.x));
  const rightEdge = Math.max(right(region), ...beside.map((block) => right(block.rect)));
  if (Math.abs((left + rightEdge) / 2 - centre) > maxCentreOffset) return region;
  return { x: left, y: region.y, width: rightEdge - left, height: region.height };
}

function bareCellShare(blocks: readonly FigureBlock[]): number {
  return blocks.length === 0 ? 0 : blocks.filter((block) => isBareCellBlock(block)).length / blocks.length;
}

/**
 * Whether a painted region is a tinted panel of text (a "Chapter Outline" box, a sidebar) rather
 * than a picture or a table: its blocks stand one per row, most of its height is one stack of
 * lines of body-size words, and no line is more than a line height below the one above it.
 */
function isTextPanel(blocks: readonly FigureBlock[], region: Rect): boolean {
  const bodyHeight = median(blocks.map((block) => block.rect.height));
  const inside = blocks
    .filter((block) => block.kind !== 'caption' && centreInside(block, region))
    .sort((a, b) => a.rect.y - b.rect.y);
  const lines = inside.filter(
    (block) =>
      alphabeticWordCount(block.text) >= minPanelWords && block.rect.height >= minPanelTextHeightShare * bodyHeight,
  );
  if (lines.length < minPanelLines) return false;
  for (let i = 1; i < inside.length; i += 1) {
    if (bottom(inside[i - 1].rect) > inside[i].rect.y) return false;
  }
  for (let i = 1; i < lines.length; i += 1) {
    const gap = lines[i].rect.y - bottom(lines[i - 1].rect);
    if (gap > maxPanelLineGapFactor * Math.max(lines[i].rect.height, lines[i - 1].rect.height)) return false;
  }
  const stack = bottom(lines[lines.length - 1].rect) - lines[0].rect.y;
  return stack >= minPanelHeightShare * region.height;
}

/**
 * Whether a painted region is a shaded or framed box of code rather than a picture: at least half
 * of the text lines inside it are a listing's (blocks of kind "table"), set in two rows or more,
 * and the listing's stack fills at least half the region's height. Its lines are then read as the
 * listing they are. A diagram's labels set in a typewriter face stand on one row or apart in a
 * region mostly drawn, and a region that paints an image is a picture.
 */
function isCodeBox(blocks: readonly FigureBlock[], region: Rect, paintsImage: (region: Rect) => boolean): boolean {
  let lines = 0;
  const listing: FigureBlock[] = [];
  for (const block of blocks) {
    if (block.kind === 'caption' || !centreInside(block, region)) continue;
    lines += lineCount(block);
    if (block.kind === 'table') listing.push(block);
  }
  if (listing.length === 0) return false;
  listing.sort((a, b) => a.rect.y - b.rect.y);
  let listingLines = 0;
  let rows = 0;
  let rowBottom = -Infinity;
  for (const block of listing) {
    listingLines += lineCount(block);
    // A line number read apart from its code stands on the code's row.
    if (block.rect.y >= rowBottom) rows += lineCount(block);
    rowBottom = Math.max(rowBottom, bottom(block.rect));
  }
  return (
    rows >= minCodeBoxRows &&
    listingLines >= lines * minCodeBoxListingShare &&
    rowBottom - listing[0].rect.y >= minCodeBoxStackShare * region.height &&
    !paintsImage(region)
  );
}

function lineCount(block: FigureBlock): number {
  return block.text.split('\n').length;
}

function isRejectedWithoutCaption(
  blocks: readonly FigureBlock[],
  contained: readonly FigureBlock[],
  region: Rect,
  maxTextCoverage: number,
  paintsImage: (region: Rect) => boolean,
): boolean {
  if (isTextPanel(blocks, region) || isCodeBox(blocks, region, paintsImage)) return true;
  const inside = new Set(contained);
  const prose = blocks.filter(isProseBlock);
  if (
    prose.length >= minProseBlocksForShare &&
    prose.filter((block) => inside.has(block)).length > prose.length * maxSwallowedProseShare
  ) {
    return true;
  }
  const wordy = blocks.filter((block) => alphabeticWordCount(block.text) >= minWordyBlockWords);
  const cellShare = bareCellShare(contained);
  if (
    wordy.length >= minWordyBlocksForShare &&
    wordy.filter((block) => inside.has(block)).length >= wordy.length * maxSwallowedBlockShare &&
    cellShare <= maxBareCellShareOfSwallowed
  ) {
    return true;
  }
  const coverage = textCoverage(
    region,
    blocks.filter(isFlowProse).map((block) => block.rect),
  );
  return coverage > maxTextCoverage && !(contained.length > 0 && cellShare > maxBareCellShareOfSwallowed);
}

function fallbackCaption<B extends FigureBlock>(
  blocks: readonly B[],
  region: Rect,
  claimed: ReadonlySet<B>,
  mayTake: (caption: B, region: Rect) => boolean,
): B | undefined {
  const regionBottom = bottom(region);
  const middle = centreY(region);
  let best: { block: B; distance: number } | undefined;
  for (const candidate of blocks) {
    if (candidate.kind !== 'caption' || claimed.has(candidate) || !mayTake(candidate, region)) continue;
    const distance = Math.abs(candidate.rect.y - regionBottom);
    if (distance > maxFallbackCaptionGap || candidate.rect.y < middle) continue;
    const shared = Math.min(right(candidate.rect), right(region)) - Math.max(candidate.rect.x, region.x);
    if (shared < candidate.rect.width / 2) continue;
    const stripTop = Math.min(regionBottom, candidate.rect.y);
    const stripBottom = Math.max(regionBottom, candidate.rect.y);
    const blocked = blocks.some(
      (block) =>
        block !== candidate &&
        block.kind !== 'caption' &&
        !centreInside(block, region) &&
        overlapsHorizontally(block.rect, region) &&
        overlapsVertically(block.rect, stripTop, stripBottom),
    );
    if (blocked) continue;
    if (best === undefined || distance < best.distance) best = { block: candidate, distance };
  }
  return best?.block;
}

/**
 * The listing each listing caption belongs to: a caption that the lines of a listing (blocks of
 * kind "table") touch just above or below it, in reading order, is that listing's, and a figure
 * may take it only where the figure holds the listing (a listing framed as a figure).
 */
function listingsOfCaptions<B extends FigureBlock>(blocks: readonly B[]): Map<B, B> {
  const listings = new Map<B, B>();
  blocks.forEach((block, index) => {
    if (block.kind !== 'caption') return;
    for (const neighbour of [blocks[index - 1], blocks[index + 1]]) {
      if (neighbour?.kind !== 'table' || !overlapsHorizontally(neighbour.rect, block.rect)) continue;
      const gap = neighbour.rect.y < block.rect.y ? block.rect.y - bottom(neighbour.rect) : neighbour.rect.y - bottom(block.rect);
      if (gap < captionGap) {
        listings.set(block, neighbour);
        return;
      }
    }
  });
  return listings;
}

/**
 * Pairs candidate regions with captions, decides which blocks each holds and where it belongs in
 * the reading flow, and drops uncaptioned regions that are really prose.
 */
export function resolveFigures<B extends FigureBlock>(
  regions: readonly Rect[],
  pageBlocks: readonly B[],
  { maxTextCoverage = 0.05, pageAspect = 1, paintsImage = () => false }: ResolveFiguresOptions = {},
): ResolvedFigure[] {
  const blocks = [...pageBlocks].sort((a, b) => a.readingOrder - b.readingOrder);
  const sideGap = captionGap * Math.max(pageAspect, 1);
  const ordered = [...regions].sort((a, b) => a.y - b.y);
  const claimed = new Set<B>();
  const listingOf = listingsOfCaptions(blocks);
  const mayTake = (caption: B, region: Rect) => {
    const listing = listingOf.get(caption);
    return listing === undefined || centreInside(listing, region);
  };
  const captions = ordered.map((region) => {
    const caption = blocks.find(
      (block) => block.kind === 'caption' && !claimed.has(block) && isNextTo(block.rect, region, sideGap) && mayTake(block, region),
    );
    if (caption) claimed.add(caption);
    return caption;
  });
  const kept = ordered.flatMap((region, index) => {
    const caption = captions[index];
    const contained = caption === undefined ? containedBlocks(blocks, region, undefined) : [];
    if (caption === undefined && isRejectedWithoutCaption(blocks, contained, region, maxTextCoverage, paintsImage)) return [];
    return [{ region, caption }];
  });
  return kept.map(({ region, caption: claimedCaption }) => {
    let caption = claimedCaption;
    if (caption === undefined) {
      caption = fallbackCaption(blocks, region, claimed, mayTake);
      if (caption) claimed.add(caption);
    }
    const area = caption === undefined ? region : withLabelsBeside(blocks, region, caption);
    const contained = containedBlocks(blocks, area, caption);
    const inside = new Set(contained);
    const before = blocks.find(
      (block) =>
        !inside.has(block) &&
        block !== caption &&
        overlapsHorizontally(block.rect, region) &&
        centreY(block.rect) > centreY(region),
    );
    const figure: ResolvedFigure = {
      rect: area,
      beforeBlockId: before?.blockId ?? null,
      containedBlockIds: (caption ? contained : contained.filter((block) => !isProseBlock(block))).map((block) => block.blockId),
    };
    if (caption) {
      figure.captionBlockId = caption.blockId;
      figure.captionText = caption.text;
    }
    return figure;
  });
}
