// A run builds its paragraphs over three pages and without figure regions, so their derived ids
// can differ from those of the paragraphs the reading views and figure placement build from the
// page alone. The run's paragraphs take the view's id of the paragraph they correspond to, so that
// evidence and caption translations name blocks the views can find.
import type { ContentBlock } from '../../store';

/**
 * Characters compared at the start of two paragraphs when both have at least that many; a
 * paragraph that runs on to the next page shares its start. Shorter texts match only whole, so a
 * panel label such as "A" never takes the id of a paragraph that happens to begin with it.
 */
const comparedPrefix = 48;

function normalised(text: string): string {
  return text.replace(/\s+/gu, ' ').trim();
}

function sameParagraph(run: string, view: string): boolean {
  if (run === view) return true;
  return run.length >= comparedPrefix && view.length >= comparedPrefix && run.slice(0, comparedPrefix) === view.slice(0, comparedPrefix);
}

/**
 * The run's paragraphs with the ids of the view's paragraphs they correspond to, matched in
 * reading order by their text; a paragraph without a counterpart keeps its own id.
 */
export function withViewBlockIds(runParagraphs: readonly ContentBlock[], viewParagraphs: readonly ContentBlock[]): ContentBlock[] {
  const viewTexts = viewParagraphs.map((block) => normalised(block.text));
  const used = new Set<string>();
  let cursor = 0;
  return runParagraphs.map((paragraph) => {
    const text = normalised(paragraph.text);
    for (let index = cursor; index < viewParagraphs.length; index += 1) {
      const view = viewParagraphs[index];
      if (view.pageIndex !== paragraph.pageIndex || used.has(view.blockId) || !sameParagraph(text, viewTexts[index])) {
        continue;
      }
      used.add(view.blockId);
      cursor = index + 1;
      return view.blockId === paragraph.blockId ? paragraph : { ...paragraph, blockId: view.blockId };
    }
    return paragraph;
  });
}
