// The runs of the open book as React state: its sections (outline, printed contents, else detected
// from the book map's headings), the book map, the opening preparation and the chapter run of the
// window the reader is in.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { chooseDocumentSections, extractPrintedTocSections } from '../../pdf';
import type { DocumentSection, LearningResponse } from '../../store';
import type { TranslatedChapter } from '../../store';
import {
  bookMapHeadingRecords,
  chapterLevelSections,
  chapterTargetForPage,
  chapterWindow,
  firstChapterSection,
  loadShownGlossary,
  serviceOfPages,
  translatedChapterIds,
  useBookMapBuilder,
  useChapterNotes,
  useLearningUnits,
  useOpeningPreparation,
  useOutlineTitles,
  useReadingActivity,
} from '../../translation';
import { recordFunnelEvent } from '../funnelJournal';
import { builtInContentsTitles, builtInPageResponses } from '../sampleBook/sampleBookTranslations';
import { SAMPLE_BOOK_CONTENT_HASH } from '../sampleBook/sampleBook';
import type { ReadingMode } from '../readerSettings';
import { chapterContent, ChapterRecordMemo, type ServiceNames } from './currentChapterRecord';
import { sectionsAt, type Shell } from './createShell';
import { readyDocument, type ShellState } from './shellState';

const noSections: readonly DocumentSection[] = [];

export interface ReadingIdentity {
  requestVersion: string;
  readingMode: ReadingMode;
  readingInstruction: string;
}

export function useBookRuns(shell: Shell, state: ShellState, userId: string | null, authResolved: boolean, identity: ReadingIdentity) {
  const open = readyDocument(state);
  const pdf = open?.handle.document;
  const documentId = open?.documentId;
  const pageCount = pdf?.numPages ?? 0;
  const isSample = open?.documentHash === SAMPLE_BOOK_CONTENT_HASH;

  const [printedToc, setPrintedToc] = useState<{ documentId: string; sections: DocumentSection[] } | undefined>();
  useEffect(() => {
    setPrintedToc(undefined);
    if (!pdf || !documentId || state.outlineStatus !== 'ready' || state.outlineSections.length > 0) return undefined;
    let live = true;
    extractPrintedTocSections(pdf, documentId).then(
      (sections) => live && setPrintedToc({ documentId, sections }),
      () => live && setPrintedToc({ documentId, sections: [] }),
    );
    return () => {
      live = false;
    };
  }, [pdf, documentId, state.outlineStatus, state.outlineSections]);

  const bookMap = useBookMapBuilder(pdf, documentId, pageCount, state.outlineSections, state.outlineStatus === 'ready' ? 'ready' : 'loading', state.pageIndex, (page, paragraphs) => {
    if (open) shell.blocks.seed(open.documentHash, page, paragraphs);
  });

  const sections = useMemo(() => {
    if (!documentId) return [];
    return chooseDocumentSections({
      documentId,
      pageCount,
      outline: state.outlineSections,
      printedToc: printedToc?.documentId === documentId ? printedToc.sections : [],
      headings: bookMap.map ? bookMapHeadingRecords(bookMap.map) : [],
    }).sections;
  }, [documentId, pageCount, state.outlineSections, printedToc, bookMap.map]);
  shell.setSections(sections);

  // The sample's contents titles are built in, like its pages: nothing is asked of the service.
  const builtInTitles = useMemo(() => (isSample ? builtInContentsTitles(open?.documentHash, sections) : undefined), [isSample, open?.documentHash, sections]);
  const serviceTitles = useOutlineTitles(documentId, builtInTitles ? noSections : sections, state.outlineStatus === 'ready' ? 'ready' : 'loading');
  const outlineTitles = builtInTitles ?? serviceTitles;
  const target = open ? chapterTargetForPage(sections, state.pageIndex, pageCount, state.openedSectionId) : undefined;
  const openingTargets = useMemo(() => chapterLevelSections(sections).map((section) => chapterWindow(section, section.pageStart, sections)), [sections]);
  const accountId = userId ?? 'anonymous';
  const runIdentity = {
    documentHash: open?.documentHash ?? '',
    accountId,
    requestVersion: identity.requestVersion,
    readingMode: identity.readingMode,
    readingQuestion: identity.readingInstruction,
  };
  const preparationEnabled = authResolved && userId !== null && state.outlineStatus === 'ready' && !isSample;
  const opening = useOpeningPreparation(pdf, documentId, openingTargets, runIdentity, preparationEnabled);
  const authorization = isSample || userId !== null ? state.authorization : 'not-authorized';
  const initialResponses: ReadonlyMap<number, LearningResponse> | undefined = isSample ? builtInPageResponses(open?.documentHash) : undefined;
  const notes = useChapterNotes(pdf, documentId, target, state.pageIndex, authorization, initialResponses, {
    ...runIdentity,
    openingPreparation: opening.preparation,
    preparationPending: !isSample && (!authResolved || state.outlineStatus !== 'ready' || opening.pending),
  });

  // While the reader's own chapter pages are queued or running, the opening preparation starts no
  // page in the background, so the two never compete for the service.
  useReadingActivity(opening.preparation, notes.pages);

  const chapter = open ? sectionsAt(sections, state.pageIndex, state.openedSectionId).chapter : undefined;
  const readyKeys = notes.pages.filter((page) => page.status === 'ready').map((page) => `${page.pageIndex}:${page.resultKey ?? ''}`).join(',');
  const [service, setService] = useState<ServiceNames | undefined>();
  const bookStore = state.book.store;
  useEffect(() => {
    let live = true;
    if (!bookStore || !documentId) return undefined;
    void serviceOfPages(bookStore, documentId, notes.pages).then((names) => live && setService(names));
    return () => {
      live = false;
    };
    // The pages matter only through their ready pages and result keys.
  }, [bookStore, documentId, readyKeys]);
  const memo = useRef(new ChapterRecordMemo());
  const chapterRecord = memo.current.take(documentId && chapter ? chapterContent(documentId, chapter, notes.pages) : undefined, service);

  // Chapter results: whenever the ready pages of the window change, the stored chapters are listed
  // again and the glossary that the chapter run grew is read back.
  const [chapters, setChapters] = useState<TranslatedChapter[]>([]);
  const readyPages = notes.pages.filter((page) => page.status === 'ready').map((page) => page.pageIndex).join(',');
  useEffect(() => {
    if (!bookStore || !documentId) {
      setChapters([]);
      return undefined;
    }
    const holds = shell.generation.noted();
    void bookStore
      .listTranslatedChapters(documentId)
      .catch(() => [])
      .then((listed) => holds() && setChapters(listed));
    void loadShownGlossary(bookStore, documentId)
      .catch(() => undefined)
      .then((glossary) => {
        if (glossary && holds()) shell.shell.set((current) => ({ book: { ...current.book, glossary } }));
      });
    return undefined;
    // A chapter record written after its last page became ready is listed when it lands.
  }, [shell, bookStore, documentId, readyPages, notes.chaptersSaved]);

  // The learning units of the window: those on ready pages are marked as expanded.
  const documentHash = open?.documentHash;
  const loadParagraphs = useCallback((page: number) => shell.actions.pageBlocks(page), [shell, documentHash]);
  const learning = useLearningUnits(documentId, target, documentHash ? loadParagraphs : undefined);
  const { markPagesExpanded, units } = learning;
  useEffect(() => {
    if (readyPages !== '') markPagesExpanded(readyPages.split(',').map(Number));
  }, [markPagesExpanded, readyPages, units]);
  const translatedIds = useMemo(() => translatedChapterIds(chapters), [chapters]);

  // A new import starts at its first chapter when that begins after page 0.
  useEffect(() => {
    if (!state.arrivalCard || state.outlineStatus !== 'ready' || state.pageIndex !== 0) return;
    const first = firstChapterSection(sections);
    if (first && first.pageStart > 0) shell.shell.set({ pageIndex: first.pageStart, resumeOffset: 0 });
  }, [shell, state.arrivalCard, state.outlineStatus, state.pageIndex, sections]);

  // The first readable page in page mode, once per account and book.
  const firstReadable = useRef<string | undefined>(undefined);
  useEffect(() => {
    if (!state.pageMode || !documentId || readyPages === '') return;
    const key = `${accountId}:${documentId}`;
    if (firstReadable.current === key) return;
    firstReadable.current = key;
    recordFunnelEvent(userId, 'first_readable');
  }, [state.pageMode, documentId, readyPages, accountId, userId]);

  return { sections, outlineTitles, bookMap, target, opening, notes, isSample, chapter, chapterRecord, chapters, translatedIds };
}
