// A 64-page chapter flow of immersive pages (the sample book's pages, their built-in responses
// repeated over pages that have none) with the flow hooks, for the scrolling bench.
import './hookTiming';
import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { SAMPLE_BOOK_CONTENT_HASH, SAMPLE_BOOK_PATH } from '../../web/app/sampleBook/sampleBook';
import { sampleBookTranslations } from '../../web/app/sampleBook/sampleBookTranslations';
import { configurePdfWorker, openLocalPdf, type LocalPdf } from '../../web/pdf';
import ImmersiveTranslationPage from '../../web/reader/immersive/ImmersiveTranslationPage';
import { FlowPageMarker } from '../../web/reader/flow/FlowPageMarker';
import { useFlowChromeHiding } from '../../web/reader/flow/useFlowChromeHiding';
import { useFlowPageRequests } from '../../web/reader/flow/useFlowPageRequests';
import { useHoldRequestedPage } from '../../web/reader/flow/useHoldRequestedPage';
import { useVisibleFlowPage } from '../../web/reader/flow/useVisibleFlowPage';
import { deriveDocumentId } from '../../web/store';

declare global {
  interface Window {
    benchReady: { pages: number; bookPages: number } | undefined;
  }
}

const FLOW_PAGES = 64;
const documentId = deriveDocumentId(SAMPLE_BOOK_CONTENT_HASH);
const selfScrolling = new URLSearchParams(location.search).get('layout') === 'self';
const builtIn = [...sampleBookTranslations.values()];
const requested = new Set<number>();

function Flow({ book }: { book: LocalPdf }) {
  const [flow, setFlow] = useState<HTMLElement | null>(null);
  const bookPages = book.document.numPages;
  useFlowChromeHiding(flow !== null, false, flow);
  useFlowPageRequests(flow, (pages) => pages.forEach((page) => requested.add(page)), 'bench');
  const visible = useVisibleFlowPage(flow, 'bench');
  useHoldRequestedPage(flow, book, 0, 0);
  return (
    <div ref={setFlow} className={selfScrolling ? 'flow flow-self' : 'flow'}>
      <FlowPageMarker visible={visible} pageIndex={0} readyPages={[0]} />
      {Array.from({ length: FLOW_PAGES }, (_, i) => {
        const pageIndex = i % bookPages;
        return (
          <ImmersiveTranslationPage
            key={i}
            document={book.document}
            documentId={documentId}
            pageIndex={pageIndex}
            response={sampleBookTranslations.get(pageIndex) ?? builtIn[i % builtIn.length]}
            chapterTitle="心理學導論"
            onOpenSource={() => undefined}
          />
        );
      })}
    </div>
  );
}

function Bench() {
  const [book, setBook] = useState<LocalPdf>();
  useEffect(() => {
    configurePdfWorker();
    void fetch(SAMPLE_BOOK_PATH)
      .then((response) => response.blob())
      .then((file) => openLocalPdf({ file }))
      .then((opened) => {
        setBook(opened);
        window.benchReady = { pages: FLOW_PAGES, bookPages: opened.document.numPages };
      });
  }, []);
  return book ? <Flow book={book} /> : null;
}

createRoot(document.getElementById('root')!).render(<Bench />);
