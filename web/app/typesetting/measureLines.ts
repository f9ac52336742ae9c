// Reads how a run of prepared reading text (CjkText) lies on its lines once laid out unjustified,
// and from that the layout that justifies it by letter spacing (lineSpreads).
import { markLineStartBrackets, trimsLineStarts } from './lineStartBrackets';
import { keptToRelease, lineSpreads, type LineLayout, type MeasuredLine } from './lineSpreads';

/** The block whose lines the run is set on. */
export function lineBlock(run: HTMLElement): HTMLElement | null {
  for (let element = run.parentElement; element; element = element.parentElement) {
    const display = getComputedStyle(element).display;
    if (display !== 'inline' && display !== 'contents') return element;
  }
  return null;
}

/** Text set justified: translated reading text, and other passages set as it is (a quoted passage,
    a search's results). */
const JUSTIFIED = "[data-reading-kind='translation'], .cjk-justified";

/**
 * Whether the run is justified by letter spacing: justified text, set flush left (not a centred
 * heading), by an engine that neither trims punctuation nor spreads a line's slack between
 * characters itself.
 */
export function spreadsLines(run: HTMLElement): boolean {
  if (trimsLineStarts() || !run.closest(JUSTIFIED)) return false;
  const block = lineBlock(run);
  if (!block) return false;
  const align = getComputedStyle(block).textAlign;
  return align === 'start' || align === 'left';
}

interface Placed {
  node: Text;
  at: number;
}

/**
 * The layout of the run holding `text`, read while it is set unjustified and unmarked: its opening
 * brackets that start a line are marked first (which can move what follows), then its lines are read;
 * a kept group that leaves the line before it too loose is let go and the lines read again.
 * Undefined when the run does not hold `text` as laid out.
 */
export function measureLayout(run: HTMLElement, text: string): LineLayout | undefined {
  const block = lineBlock(run);
  if (!block) return undefined;

  const placed: Placed[] = [];
  const walker = document.createTreeWalker(run, NodeFilter.SHOW_TEXT);
  let length = 0;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    placed.push({ node, at: length });
    length += node.data.length;
  }
  if (length !== text.length) return undefined;

  const range = document.createRange();
  const rectAt = (node: Text, index: number) => {
    range.setStart(node, index);
    range.setEnd(node, index + 1);
    // A character that starts a line also gives an empty box at the end of the line before.
    return [...range.getClientRects()].findLast((rect) => rect.width > 0);
  };

  const blockRect = block.getBoundingClientRect();
  const blockStyle = getComputedStyle(block);
  // The content's right edge, inside a scroll bar the block may show.
  const edge = blockRect.left + block.clientLeft + block.clientWidth - parseFloat(blockStyle.paddingRight);
  const em = parseFloat(getComputedStyle(run).fontSize);

  const kept = new Map<number, HTMLElement>();
  for (const group of run.querySelectorAll<HTMLElement>('.cjk-keep')) {
    const first = placed.find(({ node }) => group.contains(node));
    if (first) kept.set(first.at, group);
  }
  const released: number[] = [];
  for (;;) {
    markLineStartBrackets(run);
    const lines = readLines(placed, em, rectAt);
    const release = keptToRelease(text, lines, edge, em, [...kept.keys()].filter((at) => !released.includes(at)));
    if (release === undefined) {
      const lineStarts = placed.filter(({ node }) => node.parentElement?.classList.contains('cjk-line-start')).map(({ at }) => at);
      // The groups let go are set as plain text by the layout itself.
      for (const at of released) kept.get(at)!.style.removeProperty('white-space');
      return { spreads: lineSpreads(text, lines, edge, em), lineStarts, released };
    }
    kept.get(release)!.style.whiteSpace = 'normal';
    released.push(release);
  }
}

/** The run's lines as laid out now; a stop the engine hangs (hanging-punctuation) ends its line. */
function readLines(placed: Placed[], em: number, rectAt: (node: Text, index: number) => DOMRect | undefined): MeasuredLine[] {
  const tolerance = em / 2;
  const lines: MeasuredLine[] = [];
  let line: { from: number; top: number; last?: { index: number; right: number } } | undefined;
  const finish = () => {
    if (!line?.last) return;
    const { index, right } = line.last;
    lines.push({ from: line.from, to: index + 1, right });
  };

  for (const { node, at } of placed) {
    const top = (index: number) => rectAt(node, index)?.top;
    const beyond = (index: number) => (top(index) ?? -Infinity) > line!.top + tolerance;
    let index = 0;
    while (index < node.data.length) {
      const start = top(index);
      if (start === undefined) {
        index += 1;
        continue;
      }
      if (!line || start > line.top + tolerance) {
        finish();
        line = { from: at + index, top: start };
      }
      // The first character of this text on a later line, found by halving.
      let end = node.data.length;
      if (beyond(end - 1)) {
        let low = index + 1;
        let high = end - 1;
        while (low < high) {
          const middle = (low + high) >> 1;
          if (beyond(middle)) high = middle;
          else low = middle + 1;
        }
        end = low;
      }
      for (let last = end - 1; last >= index; last -= 1) {
        if (/\s/u.test(node.data[last])) continue;
        const rect = rectAt(node, last);
        if (!rect) continue;
        line.last = { index: at + last, right: rect.right };
        break;
      }
      index = end;
    }
  }
  finish();
  return lines;
}

/** Whether every spread line of the run still stands on one line. */
export function spreadsHold(run: HTMLElement): boolean {
  const em = parseFloat(getComputedStyle(run).fontSize);
  return [...run.querySelectorAll('.cjk-spread')].every((spread) => {
    const rects = [...spread.getClientRects()];
    return rects.length === 0 || Math.abs(rects[rects.length - 1].top - rects[0].top) < em / 2;
  });
}
