// The stored translation of a chapter window: every ready page's sections merged into one record
// per book and window, written one at a time per store, book and window.
import {
  chapterCheckpointSchema,
  chapterWindowLimits,
  isVerifiedResponse,
  translatedChapterSchema,
  type ChapterCheckpoint,
  type ChapterTarget,
  type CheckpointPage,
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
export async function serviceOfPages(store: ChapterRecordStore, documentId: string, pages: readonly ChapterPageState[]) {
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

async function readStoredChapter(store: Pick<ChapterRecordStore, 'getTranslatedChapter'>, documentId: string, chapterId: string) {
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

/** What became of a chapter record write: written, nothing to write (no ready page with sections, no store), or refused. */
export type ChapterRecordWrite = 'written' | 'nothing' | 'failed';

function readyWithSections(pages: readonly ChapterPageState[]) {
  return pages.filter(
    (page): page is ChapterPageState & { response: LearningResponse } =>
      page.status === 'ready' && !!page.response && page.response.sections.length > 0,
  );
}

/**
 * Merges the ready pages into the window's chapter record: sections of other pages are kept, the
 * written pages' sections replaced. Failures are logged (the chapter run tries the record again),
 * never raised.
 */
export async function cacheTranslatedChapter(
  documentId: string,
  target: ChapterTarget,
  pages: readonly ChapterPageState[],
  store?: ChapterRecordStore | null,
): Promise<ChapterRecordWrite> {
  const ready = readyWithSections(pages);
  if (ready.length === 0) return 'nothing';
  const chosen = store ?? (store === null ? undefined : await currentReaderStore());
  if (!chosen) return 'nothing';
  try {
    await chainStoreWrite(chosen, JSON.stringify([documentId, target.key]), () => writeChapter(chosen, documentId, target, ready));
    return 'written';
  } catch (error) {
    console.warn('[useChapterNotes] Failed to cache translated chapter:', error);
    return 'failed';
  }
}

/**
 * The ready pages with sections that the window's stored chapter record has no section of (a
 * write of them was refused, or never came): all of them when the record cannot be read.
 */
export async function pagesMissingFromChapter(
  store: Pick<ChapterRecordStore, 'getTranslatedChapter'>,
  documentId: string,
  target: ChapterTarget,
  pages: readonly ChapterPageState[],
): Promise<ChapterPageState[]> {
  const ready = readyWithSections(pages);
  if (ready.length === 0) return [];
  let stored: TranslatedChapter | undefined;
  try {
    stored = await readStoredChapter(store, documentId, target.key);
  } catch {
    stored = undefined;
  }
  const recorded = new Set(stored?.sections.map((section) => section.pageIndex));
  return ready.filter((page) => !recorded.has(page.pageIndex));
}

/** Code of a page the run found no readable text on (a blank page). */
export const NO_READABLE_SOURCE = 'NoReadableSourceError';

/**
 * A page with nothing to translate that the run has finished: a blank page, or a page ready
 * without sections of its own (a source-only page). It has no sections in the chapter record.
 */
export function isPageWithoutText(page: Pick<CheckpointPage, 'status' | 'errorCode'> & { response?: LearningResponse }): boolean {
  if (page.status === 'unavailable') return page.errorCode === NO_READABLE_SOURCE;
  return page.status === 'ready' && (!page.response || page.response.sections.length === 0);
}

/** The pages of each window (by target key) that its checkpoints mark as without text. */
function pagesWithoutText(documentId: string, checkpoints: readonly ChapterCheckpoint[]): Map<string, Set<number>> {
  const pages = new Map<string, Set<number>>();
  for (const checkpoint of checkpoints) {
    if (checkpoint.documentId !== documentId) continue;
    const known = pages.get(checkpoint.targetKey) ?? new Set<number>();
    for (const page of checkpoint.pages) {
      // A checkpoint records no responses: any ready page of it has been shown, with or without sections.
      if (page.status === 'ready' || isPageWithoutText(page)) known.add(page.pageIndex);
    }
    pages.set(checkpoint.targetKey, known);
  }
  return pages;
}

/**
 * The chapter records with every page of their (first 64) pages covered: a section on it, or, as
 * the window's checkpoints tell, a page finished without text of its own.
 */
export function translatedChapterIds(
  chapters: readonly TranslatedChapter[],
  checkpoints: readonly ChapterCheckpoint[] = [],
): Set<string> {
  const ids = new Set<string>();
  for (const chapter of chapters) {
    const last = Math.min(chapter.pageEnd, chapter.pageStart + chapterWindowLimits.maxPageCount - 1);
    const covered = new Set(chapter.sections.map((section) => section.pageIndex));
    for (const page of pagesWithoutText(chapter.documentId, checkpoints).get(chapter.chapterId) ?? []) covered.add(page);
    let complete = last >= chapter.pageStart;
    for (let page = chapter.pageStart; complete && page <= last; page += 1) complete = covered.has(page);
    if (complete) ids.add(chapter.chapterId);
  }
  return ids;
}

/** The book's readable chapter ids from its stored chapter records and checkpoints. */
export async function loadTranslatedChapterIds(
  store: Pick<ReaderStore, 'listTranslatedChapters' | 'listChapterCheckpoints'>,
  documentId: string,
): Promise<Set<string>> {
  const [chapters, checkpoints] = await Promise.all([store.listTranslatedChapters(documentId), store.listChapterCheckpoints(documentId)]);
  // Records that fail their schema are not trusted.
  const valid = <T,>(schema: { safeParse(value: unknown): { success: boolean; data?: T } }, records: readonly unknown[]) =>
    records.flatMap((record) => {
      const parsed = schema.safeParse(record);
      return parsed.success ? [parsed.data as T] : [];
    });
  return translatedChapterIds(valid<TranslatedChapter>(translatedChapterSchema, chapters), valid<ChapterCheckpoint>(chapterCheckpointSchema, checkpoints));
}
