// Corrections of the line blocks that only their neighbours show: a section number set apart
// from its title, a body line that happens to open with "Table 2", and the numbered items of a
// list that the line classifier took for numbered headings.
import { deriveBlockId, type ContentBlock } from '../../store';
import { followsEnumerator, listEnumerator } from './listItems';
import { withKind } from './lazyBlockIds';
import { alphabeticWordCount, RUNNING_TEXT_END } from './lineKinds';

/**
 * A section number alone: "3.1", "2.1.4.", "A.2", "§ 4"; a bare "2", a Roman "VI." or a letter
 * "A." only beside a heading.
 */
const SECTION_NUMBER = /^(?:\d{1,2}(?:\.\d{1,2}){1,4}\.?|[A-Z](?:\.\d{1,2}){1,4}\.?|§\s*\d{1,3})$/u;
const BARE_NUMBER = /^(?:\d{1,2}\.?|[A-Z]\.|[IVXLC]{1,6}\.)$/u;
const TITLE_START = /^\p{L}/u;
const MAX_TITLE_WORDS = 14;
/** The widest space between a section number and its title, as a share of the page's width. */
const MAX_NUMBER_GAP = 0.12;
const SAME_ROW_SHARE = 0.5;

function bottom(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

function sameRow(a: ContentBlock, b: ContentBlock): boolean {
  return Math.abs(bottom(a) - bottom(b)) <= SAME_ROW_SHARE * Math.max(a.rect.height, b.rect.height);
}

/**
 * A section number set apart from its title on the same row becomes one line with it: a
 * heading, unless the line reads as running text.
 */
export function joinSectionNumbers(blocks: readonly ContentBlock[]): ContentBlock[] {
  const joined: ContentBlock[] = [];
  for (let index = 0; index < blocks.length; index += 1) {
    const number = blocks[index];
    const title = blocks[index + 1];
    const gap = title ? title.rect.x - (number.rect.x + number.rect.width) : Infinity;
    if (
      title === undefined ||
      title.pageIndex !== number.pageIndex ||
      number.kind === 'table' ||
      title.kind === 'table' ||
      !(SECTION_NUMBER.test(number.text.trim()) ||
        (BARE_NUMBER.test(number.text.trim()) && (number.kind === 'heading' || title.kind === 'heading'))) ||
      !TITLE_START.test(title.text.trim()) ||
      !sameRow(number, title) ||
      gap < 0 ||
      gap > MAX_NUMBER_GAP
    ) {
      joined.push(number);
      continue;
    }
    const titleText = title.text.trim();
    const text = `${number.text.trim()} ${titleText}`;
    const isHeading =
      number.kind === 'heading' ||
      title.kind === 'heading' ||
      (!RUNNING_TEXT_END.test(titleText) && alphabeticWordCount(titleText) <= MAX_TITLE_WORDS);
    const y = Math.min(number.rect.y, title.rect.y);
    const right = title.rect.x + title.rect.width;
    joined.push({
      ...number,
      blockId: deriveBlockId(number.documentId, number.pageIndex, number.readingOrder, text),
      kind: isHeading ? 'heading' : number.kind,
      text,
      rect: {
        x: number.rect.x,
        y,
        width: Math.min(1 - number.rect.x, right - number.rect.x),
        height: Math.min(1 - y, Math.max(bottom(number), bottom(title)) - y),
      },
      confidence: Math.min(number.confidence, title.confidence),
    });
    index += 1;
  }
  return joined;
}

const SENTENCE_END = /[.!?。！？]["'”』」]?$/u;
const LEFT_ALIGNMENT = 0.01;
const LINE_GAP_FACTOR = 0.7;

/** A gap this much wider than the one between the body's lines above still sets a line at their spacing. */
const SPACING_TOLERANCE = 1.15;

/**
 * The gap between a body line and the body line right above it on its page and margin, or
 * undefined: the spacing of a page set wide (double spacing) that its next line keeps.
 */
function bodySpacingAbove(blocks: readonly ContentBlock[], index: number): number | undefined {
  const line = blocks[index];
  const above = blocks[index - 1];
  if (above === undefined || above.kind !== 'paragraph' || above.pageIndex !== line.pageIndex) return undefined;
  if (Math.abs(above.rect.x - line.rect.x) > LEFT_ALIGNMENT * 2) return undefined;
  const gap = line.rect.y - bottom(above);
  return gap >= 0 ? gap : undefined;
}

/**
 * A line classed as a caption because it opens with "Table 2" or "Figure 3" is a body line when
 * it carries on the sentence of the body line right above it: no gap parts them (none wider than
 * a line's, or than the gap between the body's lines above on a page set wide), they share a
 * margin, and the line above ends no sentence.
 */
export function releaseBodyCaptions(blocks: readonly ContentBlock[]): ContentBlock[] {
  return blocks.map((block, index) => {
    const previous = blocks[index - 1];
    if (block.kind !== 'caption' || previous === undefined || previous.kind !== 'paragraph') return block;
    const gap = block.rect.y - bottom(previous);
    const spacing = bodySpacingAbove(blocks, index - 1);
    const carriesOn =
      previous.pageIndex === block.pageIndex &&
      gap >= -block.rect.height / 2 &&
      gap <= Math.max(LINE_GAP_FACTOR * Math.max(previous.rect.height, block.rect.height), spacing === undefined ? 0 : SPACING_TOLERANCE * spacing) &&
      Math.abs(block.rect.x - previous.rect.x) <= LEFT_ALIGNMENT * 2 &&
      !SENTENCE_END.test(previous.text.trim());
    return carriesOn ? withKind(block, 'paragraph') : block;
  });
}

/** How far apart, in line heights, one line of a list stands below the line before it at most. */
const MAX_ITEM_DISTANCE = 2.5;

/** Whether the lines between two items are the first item's wrapped lines, set in from its mark. */
function wrapsBetween(blocks: readonly ContentBlock[], from: number, to: number): boolean {
  const left = blocks[from].rect.x;
  for (let index = from + 1; index < to; index += 1) if (blocks[index].rect.x <= left + LEFT_ALIGNMENT / 2) return false;
  return true;
}

/**
 * Numbered lines taken for headings that are items of one list: a run of lines with following
 * numbers ("1." then "2.") at one margin, close below each other, with nothing between them but
 * their own wrapped lines. They are body text.
 */
export function releaseListItemHeadings(blocks: readonly ContentBlock[]): ContentBlock[] {
  const items = new Set<number>();
  let previousItem: { index: number; enumerator: string } | undefined;
  blocks.forEach((block, index) => {
    const enumerator = listEnumerator(block.text);
    if (enumerator === undefined) return;
    const before = previousItem && blocks[previousItem.index];
    if (
      before !== undefined &&
      previousItem !== undefined &&
      before.pageIndex === block.pageIndex &&
      Math.abs(before.rect.x - block.rect.x) <= LEFT_ALIGNMENT &&
      block.rect.y > before.rect.y &&
      block.rect.y - bottom(before) <= MAX_ITEM_DISTANCE * block.rect.height * (index - previousItem.index) &&
      followsEnumerator(previousItem.enumerator, enumerator) &&
      wrapsBetween(blocks, previousItem.index, index)
    ) {
      items.add(previousItem.index);
      items.add(index);
    }
    previousItem = { index, enumerator };
  });
  if (items.size === 0) return [...blocks];
  return blocks.map((block, index) => (items.has(index) && block.kind === 'heading' ? withKind(block, 'paragraph') : block));
}
