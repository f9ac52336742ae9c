// Exports the current chapter's translation as Markdown notes, and what the reader is told.
import type { GlossaryTerm, TranslatedChapter, UserOverride } from '../../store';
import { applyGlossaryOverrides } from '../../translation';
import { chapterMarkdownFileName, chapterMarkdownType, exportChapterMarkdown, type MarkdownGlossaryTerm } from './chapterMarkdown';
import { downloadTextFile } from './downloadTextFile';

export const exportMessages = {
  empty: '本章尚未有譯文',
  cancelled: '已取消匯出',
  saved: '已匯出筆記',
  failed: '匯出失敗，請再試一次',
} as const;

export interface ChapterExportRequest {
  chapter: TranslatedChapter | undefined;
  /** The chapter's primary title, or nothing without a chapter. */
  title: string | undefined;
  pageIndex: number;
  /** The book's terms as stored: the export lists them with the reader's own renderings in force. */
  glossaryTerms: readonly GlossaryTerm[];
  overrides: readonly UserOverride[];
  /** The open book's content hash: a rendering saved for another printing is not in force. */
  documentHash: string;
  save?: typeof downloadTextFile;
}

/** Saves the chapter's notes; the message to show. Nothing is saved for a chapter without passages. */
export async function exportChapterNotes(request: ChapterExportRequest): Promise<string> {
  const { chapter, title, pageIndex, save = downloadTextFile } = request;
  if (!chapter || chapter.sections.length === 0) return exportMessages.empty;
  const shownTitle = title ?? `第 ${pageIndex + 1} 頁重點整理`;
  const terms: MarkdownGlossaryTerm[] = applyGlossaryOverrides(request.glossaryTerms, request.overrides, request.documentHash);
  try {
    const outcome = await save(exportChapterMarkdown(shownTitle, chapter, terms), chapterMarkdownFileName(shownTitle), chapterMarkdownType);
    return outcome === 'cancelled' ? exportMessages.cancelled : exportMessages.saved;
  } catch {
    return exportMessages.failed;
  }
}
