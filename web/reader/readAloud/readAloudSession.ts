// When the sheet's inputs change, whether the running controller can take the new paragraphs.
import type { ReadAloudState } from './readAloudController';
import type { PreparedParagraph, ReadAloudParagraph } from './speechChunks';
import type { SpeechDriver } from './speechDriver';

export interface ReadAloudInputs {
  paragraphs: readonly ReadAloudParagraph[];
  language: string;
  driver: SpeechDriver | undefined;
}

/**
 * A new list keeps the controller when the language and driver are the same and the paragraph
 * being read, if any, is still there with the same text: a run that is still translating hands
 * over a longer list with every new page, and reading must not be cut off for it.
 */
export function keepsReadAloudController(
  before: Omit<ReadAloudInputs, 'paragraphs'>,
  readingNow: Pick<ReadAloudState, 'currentParagraphId'>,
  current: readonly PreparedParagraph[],
  next: ReadAloudInputs,
): boolean {
  if (before.language !== next.language || before.driver !== next.driver) return false;
  if (readingNow.currentParagraphId === null) return true;
  const reading = current.find((paragraph) => paragraph.id === readingNow.currentParagraphId);
  return next.paragraphs.some((paragraph) => paragraph.id === reading?.id && paragraph.text === reading.text);
}
