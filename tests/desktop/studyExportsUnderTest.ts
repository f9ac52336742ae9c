// The study exports, bundled on their own so the desktop test can save through them in the real
// program's page (whose entry does not load the study subsystem yet); the review dialog is mounted
// so its "匯出至 Anki" button can be pressed there too.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import type { Flashcard, TranslatedChapter } from '../../web/store';
import {
  ankiDeckFileName,
  ankiDeckType,
  chapterMarkdownFileName,
  chapterMarkdownType,
  downloadTextFile,
  exportAnkiDeck,
  exportChapterMarkdown,
  FlashcardReviewDialog,
} from '../../web/study';

export { ankiDeckFileName, ankiDeckType, chapterMarkdownFileName, chapterMarkdownType, downloadTextFile, exportAnkiDeck, exportChapterMarkdown };

/** Saves and reports the outcome as data: {outcome} or {code, message}. */
export async function save(text: string, filename: string, type: string) {
  try {
    return { outcome: await downloadTextFile(text, filename, type) };
  } catch (error) {
    const { code, message } = error as { code?: string; message?: string };
    return { code, message };
  }
}

export function mountReview(cards: Flashcard[]): void {
  const host = document.createElement('div');
  document.body.append(host);
  createRoot(host).render(
    createElement(FlashcardReviewDialog, {
      documentId: cards[0].documentId,
      cards,
      onSave: async () => undefined,
      onMergeStudyCards: async () => undefined,
      onClose: () => undefined,
      onJump: () => undefined,
    }),
  );
}

export type { Flashcard, TranslatedChapter };
