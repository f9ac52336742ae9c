import { StrictMode, Suspense, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ReadingSelectionToolbar, ReflowPage, type ReadingSelection } from '../../../web/reader';
import type { LocalPdf } from '../../../web/pdf';
import { deriveDocumentId, type LearningResponse } from '../../../web/store';
import { AccessibleModal } from '../../../web/app/sheets';
import { report } from './events';
import { openTestPdf } from './openPdf';
import { twoPageEssay } from '../../../web/pdf/testing/assemblyFixtures';
import { buildPdf } from '../../../web/pdf/testing/pdfFixtures';
import '../../../web/app/theme.css';

declare global {
  interface Window {
    openReflow(source: { url?: string; base64?: string; essay?: boolean }, pageIndex: number): Promise<void>;
    setTranslation(response: LearningResponse | null): void;
    openDialog(): void;
    handed: { tool: string; selection?: ReadingSelection; page?: number }[];
  }
}

window.handed = [];
const documentId = deriveDocumentId('reflow test book');

function Harness() {
  const [pdf, setPdf] = useState<{ book: LocalPdf; pageIndex: number }>();
  const [translation, setTranslation] = useState<LearningResponse | null>(null);
  const [dialog, setDialog] = useState(false);
  window.openReflow = async (source, pageIndex) => {
    // "essay": a two-page essay whose paragraph runs over the page break, made here.
    const essay = source.essay ? btoa(String.fromCharCode(...(await buildPdf({ pages: await twoPageEssay() })))) : undefined;
    setPdf({ book: await openTestPdf(essay ? { base64: essay } : source), pageIndex });
  };
  window.setTranslation = setTranslation;
  window.openDialog = () => setDialog(true);
  return (
    <main data-reader-selection-root>
      {pdf ? (
        <Suspense fallback={null}>
          <ReflowPage
            document={pdf.book.document}
            documentId={documentId}
            pageIndex={pdf.pageIndex}
            translation={translation}
            translationStatus={translation ? 'ready' : 'idle'}
            onOpenOriginalPage={() => window.handed.push({ tool: 'original' })}
          />
        </Suspense>
      ) : null}
      <ReadingSelectionToolbar
        documentKey={documentId}
        onNote={(selection) => window.handed.push({ tool: 'note', selection })}
        onExplain={(selection) => window.handed.push({ tool: 'explain', selection })}
        onOpenPage={(page) => window.handed.push({ tool: 'page', page })}
      />
      <AccessibleModal open={dialog} onClose={() => setDialog(false)} ariaLabel="測試對話框">
        <p data-reading-text data-reading-kind="original" data-reading-sources='[{"pageIndex":0,"excerpt":"x"}]'>
          對話框裡的文字也有標記
        </p>
      </AccessibleModal>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
