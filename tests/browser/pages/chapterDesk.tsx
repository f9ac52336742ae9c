// The chapter desk over a real chapter run: a two-chapter book the test made, the run's page
// requests going to the translation stand-in on loopback. The test drives the desk's inputs
// through `window.desk`.
import { StrictMode, useMemo, useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { LocalPdf } from '../../../web/pdf';
import { ChapterDesk } from '../../../web/reader/chapterDesk/ChapterDesk';
import { ChapterQuizModal, exportChapterNotes } from '../../../web/study';
import { deriveDocumentId, type DocumentSection, type StudyResponse } from '../../../web/store';
import { chapterTargetForPage } from '../../../web/translation/chapterRun/chapterWindows';
import { useChapterNotes } from '../../../web/translation/notes/useChapterNotes';
import { report } from './events';
import { StorageFullError } from '../../../web/translation/pageRun/pageRunErrors';
import { standInApplicationPageRun, standInPageRun } from './standInPageRun';
import { ESSAY_PARAGRAPHS, midPageSectionsPaper, twoPageEssay } from '../../../web/pdf/testing/assemblyFixtures';
import { buildPdf, type PageSpec } from '../../../web/pdf/testing/pdfFixtures';
import { addDocumentStructure } from '../../../web/pdf/testing/outlineFixtures';
import { configurePdfWorker, openLocalPdf } from '../../../web/pdf';
import '../../../web/app/theme.css';

const prose = [
  'The kidney filters the blood and keeps the balance of water and salts in the body.',
  'Each nephron begins with a glomerulus where plasma is pressed through a fine barrier.',
  'The tubule then takes back what the body needs and leaves the rest to be excreted.',
];

function bookPage(heading: string | null, lines: string[]): PageSpec {
  const texts = heading ? [{ text: heading, x: 72, y: 90, size: 18 }] : [];
  lines.forEach((text, n) => texts.push({ text, x: 72, y: 140 + n * 22, size: 11 }));
  return { texts };
}

/** Two outline chapters of three pages each; the third page of the first is blank. */
async function twoChapterBook(): Promise<LocalPdf> {
  const pages = [
    bookPage('1 Introduction', prose),
    bookPage(null, [...prose].reverse()),
    { texts: [] },
    bookPage('2 Acid Base Balance', prose),
    bookPage(null, prose),
    bookPage(null, prose.slice(1)),
  ];
  const bytes = await addDocumentStructure(await buildPdf({ pages }), {
    outline: [
      { title: '1 Introduction', page: 0 },
      { title: '2 Acid Base Balance', page: 3 },
    ],
  });
  configurePdfWorker();
  return openLocalPdf({ file: new Blob([bytes as BlobPart], { type: 'application/pdf' }) });
}

export interface DeskSetup {
  sections: DocumentSection[];
  pageIndex: number;
  /**
   * "essay": a two-page essay, "paper": a three-page paper whose sections begin mid-page, read by
   * the application's own page run, instead of the two-chapter book.
   */
  book?: 'essay' | 'paper';
  /** Pages whose answer comes back but the device's storage refuses to keep. */
  storageFull?: number[];
}

async function madeBook(pages: Promise<PageSpec[]>): Promise<LocalPdf> {
  const bytes = await buildPdf({ pages: await pages });
  configurePdfWorker();
  return openLocalPdf({ file: new Blob([bytes as BlobPart], { type: 'application/pdf' }) });
}

declare global {
  interface Window {
    desk: {
      open(setup: DeskSetup): Promise<void>;
      set(patch: Partial<DeskState>): void;
      /** The essay's paragraphs as a reader should get them. */
      essayParagraphs: readonly string[];
    };
  }
}

interface DeskState {
  pageIndex: number;
  /** The section the reader opened, as the shell keeps it. */
  openedSectionId?: string;
  autoNotes: boolean;
  query: string;
  reviewRequest: number;
  study: Pick<StudyResponse, 'keyPoints' | 'quiz'> | undefined;
  studyLoading: boolean;
  studyError: string | undefined;
}

export const deskDocumentId = deriveDocumentId('chapter desk test book');
interface DeskProps {
  book: LocalPdf;
  sections: DocumentSection[];
  initial: DeskState;
  essay: boolean;
  storageFull: readonly number[];
}

function Desk({ book, sections, initial, essay, storageFull }: DeskProps) {
  const [state, setState] = useState(initial);
  window.desk.set = (patch) => setState((current) => ({ ...current, ...patch }));
  const pageCount = book.document.numPages;
  const target = useMemo(
    () => chapterTargetForPage(sections, state.pageIndex, pageCount, state.openedSectionId),
    [sections, state.pageIndex, pageCount, state.openedSectionId],
  );
  const notes = useChapterNotes(book.document, deskDocumentId, target, state.pageIndex, state.autoNotes ? 'authorized' : 'not-authorized', undefined, {
    documentHash: 'b'.repeat(64),
    accountId: 'anonymous',
    requestVersion: 'c'.repeat(64),
    store: null,
    runPage: useMemo(() => {
      const pageRun = essay ? standInApplicationPageRun : standInPageRun;
      return storageFull.length === 0
        ? pageRun
        : async (...args: Parameters<typeof pageRun>) => {
            const response = await pageRun(...args);
            if (storageFull.includes(args[0].pageIndex)) throw new StorageFullError();
            return response;
          };
    }, [essay, storageFull]),
    pageQuota: async () => null,
  });
  return (
    <ChapterDesk
      documentState={{ documentId: deskDocumentId, documentHash: 'b'.repeat(64), handle: book }}
      sections={sections}
      outlineTitles={{}}
      outlineStatus="ready"
      pageIndex={state.pageIndex}
      pageCount={pageCount}
      notes={notes}
      translatedChapterIds={new Set()}
      savedChapters={[]}
      autoNotes={state.autoNotes}
      query={state.query}
      onQueryChange={(query) => setState((current) => ({ ...current, query }))}
      onOpenChapter={(section) => {
        report(`open-chapter:${section.pageStart}`);
        setState((current) => ({ ...current, pageIndex: section.pageStart, openedSectionId: section.sectionId, autoNotes: true }));
      }}
      onToggleAutoNotes={() => setState((current) => ({ ...current, autoNotes: !current.autoNotes }))}
      onOpenSource={(page) => report(`source:${page}`)}
      onOpenReadableSource={(page) => report(`readable-source:${page}`)}
      onOpenFlashcards={() => report('flashcards')}
      onOpenStudyNotes={() => report('study-notes')}
      onEnsureStudy={() => report('ensure-study')}
      onRetryStudy={() => report('retry-study')}
      reviewRequest={state.reviewRequest}
      study={state.study}
      studyLoading={state.studyLoading}
      studyError={state.studyError}
      onLoadQuizProgress={async () => undefined}
      onSaveQuizProgress={() => undefined}
      renderQuiz={(quiz) => <ChapterQuizModal {...quiz} open />}
      onExportNotes={exportChapterNotes}
    />
  );
}

function Harness() {
  const [shown, setShown] = useState<DeskProps>();
  window.desk = {
    async open(setup) {
      const made = { essay: twoPageEssay, paper: midPageSectionsPaper };
      const book = setup.book ? await madeBook(made[setup.book]()) : await twoChapterBook();
      setShown({
        book,
        essay: setup.book !== undefined,
        storageFull: setup.storageFull ?? [],
        sections: setup.sections,
        initial: { pageIndex: setup.pageIndex, autoNotes: false, query: '', reviewRequest: 0, study: undefined, studyLoading: false, studyError: undefined },
      });
    },
    set: () => undefined,
    essayParagraphs: ESSAY_PARAGRAPHS,
  };
  return shown ? <Desk {...shown} /> : null;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
