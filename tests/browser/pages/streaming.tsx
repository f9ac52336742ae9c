// The reflowed page fed by the chapter run, the run's page requests going to the translation
// stand-in on loopback.
import { StrictMode, Suspense, useMemo, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { pageTranslationState, ReflowPage } from '../../../web/reader';
import { deriveDocumentId, pageRunKey } from '../../../web/store';
import { useChapterNotes } from '../../../web/translation/notes/useChapterNotes';
import type { LocalPdf } from '../../../web/pdf';
import { report } from './events';
import { openTestPdf } from './openPdf';
import { standInPageRun } from './standInPageRun';

declare global {
  interface Window {
    openStreaming(pageIndex: number): Promise<void>;
  }
}

const documentId = deriveDocumentId('streaming test book');
function Reader({ book, pageIndex }: { book: LocalPdf; pageIndex: number }) {
  const target = useMemo(() => ({ key: pageRunKey(pageIndex, pageIndex), title: '測試頁', pageStart: pageIndex, pageEnd: pageIndex }), [pageIndex]);
  const notes = useChapterNotes(book.document, documentId, target, pageIndex, 'authorized', undefined, {
    documentHash: 'b'.repeat(64),
    accountId: 'anonymous',
    requestVersion: 'c'.repeat(64),
    store: null,
    runPage: standInPageRun,
    pageQuota: async () => null,
  });
  const state = pageTranslationState(notes.pages, pageIndex);
  return (
    <main data-reader-selection-root>
      <Suspense fallback={null}>
        <ReflowPage
          document={book.document}
          documentId={documentId}
          pageIndex={pageIndex}
          translation={state.translation?.response}
          translationStatus={state.status}
        />
      </Suspense>
    </main>
  );
}

function Harness() {
  const [shown, setShown] = useState<{ book: LocalPdf; pageIndex: number }>();
  window.openStreaming = async (pageIndex) => setShown({ book: await openTestPdf({}), pageIndex });
  return shown ? <Reader book={shown.book} pageIndex={shown.pageIndex} /> : null;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
