// The reflowed page fed by the chapter run, the run's page requests going to the translation
// stand-in on loopback (its address is the page's "agent" query parameter).
import { StrictMode, Suspense, useMemo, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { createAgentApiClient } from '../../../web/api/agentApiClient';
import { pageParagraphs } from '../../../web/pdf/figures/pageFigureImages';
import { pageTranslationState, ReflowPage } from '../../../web/reader';
import { deriveDocumentId, pageRunKey } from '../../../web/store';
import type { ChapterPageRunner } from '../../../web/translation/pageRun/pageRunner';
import type { PageRunDocument } from '../../../web/translation/pageRun/expandPage';
import { useChapterNotes } from '../../../web/translation/notes/useChapterNotes';
import type { LocalPdf } from '../../../web/pdf';
import { report } from './events';
import { openTestPdf } from './openPdf';

declare global {
  interface Window {
    openStreaming(pageIndex: number): Promise<void>;
  }
}

const documentId = deriveDocumentId('streaming test book');
const client = createAgentApiClient({
  baseURL: new URLSearchParams(location.search).get('agent') ?? '',
  requireAccessToken: false,
  fetcher: (input, init) => fetch(input, init),
});

const runPage: ChapterPageRunner<PageRunDocument> = async (options) => {
  const page = await options.document.getPage(options.pageIndex + 1);
  const blocks = await pageParagraphs(page, options.documentId, options.pageIndex);
  const request = {
    taskId: crypto.randomUUID(),
    mode: 'translate' as const,
    scope: {
      kind: 'section' as const,
      documentId: options.documentId,
      label: options.label,
      pageStart: options.pageIndex,
      pageEnd: options.pageIndex,
      anchorIds: [],
    },
    blocks,
    targetLanguage: 'zh-TW' as const,
  };
  const result = await client.runLearningStream(request, (section, index) => options.onSection?.(section, index), {
    signal: options.signal,
  });
  return result.response;
};

function Reader({ book, pageIndex }: { book: LocalPdf; pageIndex: number }) {
  const target = useMemo(() => ({ key: pageRunKey(pageIndex, pageIndex), title: '測試頁', pageStart: pageIndex, pageEnd: pageIndex }), [pageIndex]);
  const notes = useChapterNotes(book.document, documentId, target, pageIndex, 'authorized', undefined, {
    documentHash: 'b'.repeat(64),
    accountId: 'anonymous',
    requestVersion: 'c'.repeat(64),
    store: null,
    runPage,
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
