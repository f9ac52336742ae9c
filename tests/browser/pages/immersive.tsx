// The immersive page on the sample book's built-in responses, with the reading toolbar. Every
// tool hands its arguments to `window.immersiveHanded`, with whether a sheet was still open at that time.
import { StrictMode, Suspense, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { markLineStartBrackets } from '../../../web/app';
import { SAMPLE_BOOK_CONTENT_HASH } from '../../../web/app/sampleBook/sampleBook';
import { sampleBookTranslations } from '../../../web/app/sampleBook/sampleBookTranslations';
import { pageParagraphs, type LocalPdf } from '../../../web/pdf';
import { buildPdf } from '../../../web/pdf/testing/pdfFixtures';
import { listingPage } from '../../../web/pdf/testing/assemblyFixtures';
import { ImmersiveTranslationPage, ReadingSelectionToolbar, type ReadingSelection } from '../../../web/reader';
import { deriveDocumentId, learningResponseSchema, type LearningResponse, type UserOverride } from '../../../web/store';
import { passageOverrideRecord, translationOverrideTarget } from '../../../web/translation/corrections/userOverrides';
import { report } from './events';
import { openTestPdf } from './openPdf';
import '../../../web/app/theme.css';

interface Handed {
  tool: string;
  args: unknown[];
  sheetOpen: boolean;
}

declare global {
  interface Window {
    openImmersive(pageIndex: number): Promise<void>;
    /** A page of prose around a listing, its prose translated. */
    openListingPage(): Promise<void>;
    /** A correction of section `section` saved against an older model text of it. */
    correctAgainstOlderText(section: number, value: string): void;
    immersiveHanded: Handed[];
    selections: ReadingSelection[];
    /** The marking an engine without punctuation trimming runs after layout. */
    markLineStartBrackets(root: HTMLElement): void;
  }
}

window.markLineStartBrackets = markLineStartBrackets;
window.immersiveHanded = [];
window.selections = [];
const documentId = deriveDocumentId(SAMPLE_BOOK_CONTENT_HASH);
const chapterTitle = '心理學導論';
const hand =
  (tool: string) =>
  (...args: unknown[]) =>
    window.immersiveHanded.push({ tool, args, sheetOpen: document.querySelector('.reader-sheet') !== null });

/** A translation of the page's prose, one passage per paragraph, the listing left out as the run leaves it. */
async function proseTranslation(book: LocalPdf): Promise<LearningResponse> {
  const paragraphs = (await pageParagraphs(await book.document.getPage(1), documentId, 0)).filter((block) => block.kind !== 'table');
  return learningResponseSchema.parse({
    taskId: crypto.randomUUID(),
    mode: 'translate',
    title: '程式碼頁',
    summary: '譯文',
    method: 'faithful-translation',
    sections: paragraphs.map((block, index) => ({
      heading: chapterTitle,
      body: `第 ${index + 1} 段譯文。`,
      evidence: [{ blockId: block.blockId, pageIndex: 0, excerpt: block.text }],
    })),
    followUp: '無',
    verificationStatus: 'verified',
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
  });
}

function Harness() {
  const [shown, setShown] = useState<{ book: LocalPdf; pageIndex: number; response?: LearningResponse }>();
  const [overrides, setOverrides] = useState<UserOverride[]>([]);
  window.openImmersive = async (pageIndex) => setShown({ book: await openTestPdf({}), pageIndex });
  window.openListingPage = async () => {
    const bytes = await buildPdf({ pages: [await listingPage()] });
    const book = await openTestPdf({ base64: btoa(String.fromCharCode(...bytes)) });
    setShown({ book, pageIndex: 0, response: await proseTranslation(book) });
  };
  window.correctAgainstOlderText = (section, value) => {
    const pageIndex = shown!.pageIndex;
    const response = sampleBookTranslations.get(pageIndex)!;
    const older = { sections: response.sections.map((entry, i) => (i === section ? { ...entry, body: `${entry.body}（舊版）` } : entry)) };
    const target = translationOverrideTarget(pageIndex, section, older, 'zh-Hant')!;
    setOverrides([passageOverrideRecord({ documentId, documentHash: SAMPLE_BOOK_CONTENT_HASH, target, value })]);
  };
  if (!shown) return null;
  return (
    <main data-reader-selection-root>
      <Suspense fallback={null}>
        <ImmersiveTranslationPage
          document={shown.book.document}
          documentId={documentId}
          documentHash={SAMPLE_BOOK_CONTENT_HASH}
          pageIndex={shown.pageIndex}
          response={shown.response ?? sampleBookTranslations.get(shown.pageIndex)!}
          chapterTitle={chapterTitle}
          userOverrides={overrides}
          onOpenSource={hand('source')}
          onExplainExcerpt={hand('explain')}
          onCaptureExcerpt={hand('note')}
          onCreateCard={hand('card')}
          onEditTranslation={hand('edit')}
        />
      </Suspense>
      <ReadingSelectionToolbar
        documentKey={documentId}
        onNote={(selection) => window.selections.push(selection)}
        onExplain={(selection) => window.selections.push(selection)}
        onOpenPage={() => undefined}
      />
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
