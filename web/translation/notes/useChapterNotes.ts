// The chapter run of the window the reader is in, as React state: one set-up per window, book,
// account, settings and authorisation, replaced whenever any of them changes.
import { useEffect, useMemo, useRef, useState } from 'react';
import { type PageUsage, createAgentClient } from '../../api';
import type { ReadingMode } from '../../app';
import { currentReaderStore, type ChapterTarget, type LearningResponse, type ReaderStore } from '../../store';
import { startChapterNotes, type ChapterNotesSetup, type ExhaustedState, type OpeningPagesSource } from './chapterNotesRun';
import type { ChapterPageState, TranslationAuthorization } from '../chapterRun/chapterTranslationRun';
import { expandPage, type PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { pageViewParagraphs } from '../pageRun/pageBlocks';

export interface ChapterNotes {
  target: ChapterTarget | undefined;
  pages: ChapterPageState[];
  done: number;
  total: number;
  exhausted: ExhaustedState | undefined;
  /** The window's progress keeps failing to be saved (the device's storage refuses it). */
  savingFails: boolean;
  requestPages(pages: readonly number[]): void;
  retryFailedPages(): void;
  /** Counts the chapter records the runs of this book have written, so that views list them again. */
  chaptersSaved: number;
}

export interface ChapterNotesOptions {
  documentHash: string;
  accountId: string;
  requestVersion: string;
  /** Absent: the current account's store; null: no store. */
  store?: ReaderStore | null;
  readingMode?: ReadingMode;
  readingQuestion?: string;
  openingPreparation?: OpeningPagesSource;
  preparationPending?: boolean;
  /** The page run; `expandPage` when not given. */
  runPage?: ChapterPageRunner<PageRunDocument>;
  pageQuota?: () => Promise<PageUsage | null | undefined>;
}

async function servicePageQuota(): Promise<PageUsage | null> {
  const client = await createAgentClient();
  return client.pageQuota();
}

export function useChapterNotes(
  document: PageRunDocument | null | undefined,
  documentId: string | null | undefined,
  target: ChapterTarget | null | undefined,
  currentPage: number,
  authorization: TranslationAuthorization,
  initialResponses: ReadonlyMap<number, LearningResponse> | undefined,
  options: ChapterNotesOptions,
): ChapterNotes {
  const [pages, setPages] = useState<ChapterPageState[]>([]);
  const [exhausted, setExhausted] = useState<ExhaustedState | undefined>(undefined);
  const [chaptersSaved, setChaptersSaved] = useState(0);
  const [savingFails, setSavingFails] = useState(false);
  const setupRef = useRef<ChapterNotesSetup | undefined>(undefined);
  const currentPageRef = useRef(currentPage);
  currentPageRef.current = currentPage;
  const runPageRef = useRef(options.runPage ?? expandPage);
  runPageRef.current = options.runPage ?? expandPage;
  const quotaRef = useRef(options.pageQuota ?? servicePageQuota);
  quotaRef.current = options.pageQuota ?? servicePageQuota;
  const { documentHash, accountId, requestVersion, store, readingMode, readingQuestion, openingPreparation, preparationPending } = options;
  const targetKey = target?.key;
  const targetTitle = target?.title;
  const targetStart = target?.pageStart;
  const targetEnd = target?.pageEnd;
  const startOrder = target?.startOrder;
  const endOrder = target?.endOrder;
  const firstPageTitle = target?.firstPageTitle;

  useEffect(() => {
    setPages([]);
    setExhausted(undefined);
    setSavingFails(false);
    let cancelled = false;
    let setup: ChapterNotesSetup | undefined;
    const windowTarget =
      targetKey !== undefined
        ? {
            key: targetKey,
            title: targetTitle!,
            pageStart: targetStart!,
            pageEnd: targetEnd!,
            ...(startOrder !== undefined ? { startOrder } : {}),
            ...(endOrder !== undefined ? { endOrder } : {}),
            ...(firstPageTitle !== undefined ? { firstPageTitle } : {}),
          }
        : undefined;
    void (async () => {
      const chosenStore = store === undefined ? await currentReaderStore() : (store ?? undefined);
      if (cancelled) return;
      setup = startChapterNotes(
        {
          document,
          documentId,
          target: windowTarget,
          currentPage: currentPageRef.current,
          authorization,
          initialResponses,
          documentHash,
          requestVersion,
          store: chosenStore,
          readingMode,
          readingQuestion,
          openingPreparation,
          preparationPending,
          runPage: (runOptions, mode) => runPageRef.current(runOptions, mode),
          pageQuota: () => quotaRef.current(),
          pageParagraphs: document && documentId ? (page, signal) => pageViewParagraphs(document, documentId, page, signal) : undefined,
        },
        {
          onPages: (next) => {
            if (!cancelled) setPages(next);
          },
          onExhausted: (state) => {
            if (!cancelled) setExhausted(state);
          },
          onChapterSaved: () => setChaptersSaved((count) => count + 1),
          onSavingFails: (failing) => {
            if (!cancelled) setSavingFails(failing);
          },
        },
      );
      setupRef.current = setup;
    })();
    return () => {
      cancelled = true;
      if (setupRef.current === setup) setupRef.current = undefined;
      void setup?.end();
    };
  }, [
    document,
    documentId,
    targetKey,
    targetTitle,
    targetStart,
    targetEnd,
    startOrder,
    endOrder,
    firstPageTitle,
    authorization,
    initialResponses,
    documentHash,
    accountId,
    requestVersion,
    store,
    readingMode,
    readingQuestion,
    openingPreparation,
    preparationPending,
  ]);

  useEffect(() => {
    if (authorization === 'authorized') setupRef.current?.prioritizePage(currentPage);
  }, [currentPage, authorization, targetKey]);

  return useMemo(
    () => ({
      target: target ?? undefined,
      pages,
      done: pages.filter((page) => page.status === 'ready').length,
      total: pages.length,
      exhausted,
      savingFails,
      requestPages: (requested: readonly number[]) => setupRef.current?.requestPages(requested),
      retryFailedPages: () => setupRef.current?.retryFailedPages(),
      chaptersSaved,
    }),
    [target, pages, exhausted, savingFails, chaptersSaved],
  );
}
