// Turns the document selection over marked reading text into what the selection tools hand on.
import {
  insideDialog,
  parseReadingSources,
  READING_KIND,
  READING_SOURCES,
  READING_TEXT,
  type ReadingKind,
  type ReadingSelection,
  type ReadingSource,
} from './readingMarkup';

const FORMULA = '[data-formula-display]';
const TEX_ANNOTATION = 'annotation[encoding="application/x-tex"]';

function elementOf(node: Node): Element | null {
  return node instanceof Element ? node : node.parentElement;
}

function followsText(text: Text, boundary: Node): boolean {
  const position = text.compareDocumentPosition(boundary);
  return (position & Node.DOCUMENT_POSITION_FOLLOWING) !== 0 && (position & Node.DOCUMENT_POSITION_CONTAINED_BY) === 0;
}

/**
 * The range with an end that selects nothing of its node (offset 0, as a triple click leaves it
 * at the start of the next element) moved back to the end of the text before it.
 */
export function withMeaningfulEnd(root: Node, range: Range): Range {
  if (range.collapsed || range.endOffset !== 0 || range.endContainer === range.startContainer) return range;
  const walker = (root.ownerDocument ?? (root as Document)).createTreeWalker(root, NodeFilter.SHOW_TEXT);
  let last: Text | undefined;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node as Text;
    if (!followsText(text, range.endContainer)) break;
    if (text.length > 0) last = text;
  }
  if (!last || range.comparePoint(last, last.length) < 0) return range;
  const moved = range.cloneRange();
  moved.setEnd(last, last.length);
  return moved;
}

/** The TeX source of a typeset formula (its drawn glyphs and MathML left out). */
function formulaSource(formula: Element): string {
  return formula.querySelector(TEX_ANNOTATION)?.textContent ?? formula.textContent ?? '';
}

/**
 * The text of the range clipped to the element, each typeset formula it touches taken once as its
 * TeX source.
 */
export function clippedText(element: Element, range: Range): string {
  const clip = element.ownerDocument.createRange();
  clip.selectNodeContents(element);
  if (element.contains(range.startContainer)) clip.setStart(range.startContainer, range.startOffset);
  if (element.contains(range.endContainer)) clip.setEnd(range.endContainer, range.endOffset);
  const originals = [...element.querySelectorAll(FORMULA)].filter((formula) => clip.intersectsNode(formula));
  const fragment = clip.cloneContents();
  const clones = [...fragment.querySelectorAll(FORMULA)];
  clones.forEach((clone, position) => {
    const original = originals[position];
    clone.replaceWith(original ? formulaSource(original) : '');
  });
  return (fragment.textContent ?? '').trim();
}

function sameSource(a: ReadingSource, b: ReadingSource): boolean {
  return a.pageIndex === b.pageIndex && a.excerpt === b.excerpt && a.blockId === b.blockId;
}

/** The reading selection of the document selection inside `root`, or nothing. */
export function selectionWithSources(root: Element, selection: Selection | null): ReadingSelection | undefined {
  if (!selection || selection.isCollapsed || selection.rangeCount !== 1) return undefined;
  const range = withMeaningfulEnd(root, selection.getRangeAt(0));
  const startText = elementOf(range.startContainer)?.closest(`[${READING_TEXT}]`);
  const endText = elementOf(range.endContainer)?.closest(`[${READING_TEXT}]`);
  if (!startText || !endText || !root.contains(startText) || !root.contains(endText)) return undefined;
  if (insideDialog(startText) || insideDialog(endText)) return undefined;

  const texts: string[] = [];
  const sources: ReadingSource[] = [];
  const kinds = new Set<ReadingKind>();
  for (const element of root.querySelectorAll(`[${READING_TEXT}]`)) {
    if (!range.intersectsNode(element)) continue;
    const text = clippedText(element, range);
    if (text === '') continue;
    const entries = parseReadingSources(element.getAttribute(READING_SOURCES));
    if (!entries) return undefined;
    for (const entry of entries) if (!sources.some((known) => sameSource(known, entry))) sources.push(entry);
    texts.push(text);
    kinds.add(element.getAttribute(READING_KIND) === 'original' ? 'original' : 'translation');
  }
  if (texts.length === 0 || sources.length === 0) return undefined;
  const kind = kinds.size > 1 ? 'mixed' : [...kinds][0];
  return { text: texts.join('\n'), kind, sources };
}

/** The number of characters of a text, counted as Unicode code points. */
export function codePointCount(text: string): number {
  return [...text].length;
}
