// The stored translation of a chapter window: every ready page's sections merged into one record
// per book and window, written one at a time per store, book and window.
import {
  chapterWindowLimits,
  isVerifiedResponse,
  translatedChapterSchema,
  type ChapterTarget,
  type LearningResponse,
  type ReaderStore,
  type TranslatedChapter,
  type TranslatedSection,
  currentReaderStore,
} from '../../store';
import type { ChapterPageState } from '../chapterRun/chapterTranslationRun';
import { chainStoreWrite } from './storeWriteChains';

export type ChapterRecordStore = Pick<ReaderStore, 'getTranslatedChapter' | 'putTranslatedChapter' | 'getResult'>;

/** Provider and model when no stored result of the written pages names them. */
export const unknownServiceName = 'unknown';

export function translatedSectionsOfPage(pageIndex: number, response: LearningResponse): TranslatedSection[] {
  return response.sections.map((section, index) => {
    const excerpts = section.evidence.map((evidence) => evidence.excerpt).join('\n');
    return {
      sectionId: `${pageIndex}-${index}`,
      heading: section.heading,
      ...(section.navigationOnly ? { navigationOnly: true } : {}),
      originalText: excerpts.trim() === '' ? section.heading : excerpts,
      translatedText: section.body,
      evidenceBlockIds: section.evidence.map((evidence) => evidence.blockId),
      pageIndex,
    };
  });
}

/** The provider and model the service reported, from the stored result of the last of these pages that has one. */
async function serviceOfPages(store: ChapterRecordStore, documentId: string, pages: readonly ChapterPageState[]) {
  for (const page of [...pages].reverse()) {
    if (!page.resultKey) continue;
    try {
      const result = await store.getResult(page.resultKey);
      if (result && result.documentId === documentId) return { provider: result.provider, model: result.model };
    } catch {
      // An unreadable result names no service; the next page may.
    }
  }
  return undefined;
}

async function readStoredChapter(store: ChapterRecordStore, documentId: string, chapterId: string) {
  const stored = await store.getTranslatedChapter(documentId, chapterId);
  const parsed = translatedChapterSchema.safeParse(stored);
  return parsed.success && parsed.data.documentId === documentId && parsed.data.chapterId === chapterId ? parsed.data : undefined;
}

async function writeChapter(
  store: ChapterRecordStore,
  documentId: string,
  target: ChapterTarget,
  ready: readonly (ChapterPageState & { response: LearningResponse })[],
): Promise<void> {
  const stored = await readStoredChapter(store, documentId, target.key);
  const written = new Set(ready.map((page) => page.pageIndex));
  const kept = (stored?.sections ?? []).filter((section) => section.pageIndex === undefined || !written.has(section.pageIndex));
  const added = ready.flatMap((page) => translatedSectionsOfPage(page.pageIndex, page.response));
  const service = (await serviceOfPages(store, documentId, ready)) ??
    (stored ? { provider: stored.provider, model: stored.modelId } : { provider: unknownServiceName, model: unknownServiceName });
  // The pages written now decide for themselves; the stored mark stays only while sections it may
  // stand for are still kept, so a page that verifies later clears it.
  const needsReview =
    ready.some((page) => !isVerifiedResponse(page.response)) || (stored?.verificationStatus === 'needs-review' && kept.length > 0);
  const now = new Date().toISOString();
  const record: TranslatedChapter = {
    chapterId: target.key,
    documentId,
    title: target.title,
    pageStart: target.pageStart,
    pageEnd: target.pageEnd,
    modelId: service.model,
    provider: service.provider,
    sections: [...kept, ...added],
    verificationStatus: needsReview ? 'needs-review' : 'verified',
    createdAt: stored?.createdAt ?? now,
    updatedAt: now,
  };
  await store.putTranslatedChapter(record);
}

/**
 * Merges the ready pages into the window's chapter record: sections of other pages are kept, the
 * written pages' sections replaced. Failures are logged, never raised.
 */
export async function cacheTranslatedChapter(
  documentId: string,
  target: ChapterTarget,
  pages: readonly ChapterPageState[],
  store?: ChapterRecordStore | null,
): Promise<void> {
  const ready = pages.filter(
    (page): page is ChapterPageState & { response: LearningResponse } =>
      page.status === 'ready' && !!page.response && page.response.sections.length > 0,
  );
  if (ready.length === 0) return;
  const chosen = store ?? (store === null ? undefined : await currentReaderStore());
  if (!chosen) return;
  try {
    await chainStoreWrite(chosen, JSON.stringify([documentId, target.key]), () => writeChapter(chosen, documentId, target, ready));
  } catch (error) {
    console.error('[useChapterNotes] Failed to cache translated chapter:', error);
  }
}

/** The chapter records with at least one section on every page of their (first 64) pages. */
export function translatedChapterIds(chapters: readonly TranslatedChapter[]): Set<string> {
  const ids = new Set<string>();
  for (const chapter of chapters) {
    const last = Math.min(chapter.pageEnd, chapter.pageStart + chapterWindowLimits.maxPageCount - 1);
    const covered = new Set(chapter.sections.map((section) => section.pageIndex));
    let complete = last >= chapter.pageStart;
    for (let page = chapter.pageStart; complete && page <= last; page += 1) complete = covered.has(page);
    if (complete) ids.add(chapter.chapterId);
  }
  return ids;
}
