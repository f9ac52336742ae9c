// The read-aloud sheet on its own, over the page's speech synthesis (the real one, or a stand-in
// an init script of the test puts in its place). The test sets the paragraphs.
import '../../../web/app/theme.css';
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ReadAloudSheet, type ReadAloudParagraph } from '../../../web/reader';
import { report } from './events';

declare global {
  interface Window {
    showReadAloud(paragraphs: ReadAloudParagraph[]): void;
    setParagraphs(paragraphs: ReadAloudParagraph[]): void;
  }
}

function Harness() {
  const [paragraphs, setParagraphs] = useState<ReadAloudParagraph[]>();
  window.showReadAloud = setParagraphs;
  window.setParagraphs = setParagraphs;
  if (!paragraphs) return null;
  return (
    <ReadAloudSheet
      paragraphs={paragraphs}
      language="zh-TW"
      onJumpToParagraph={(id) => report(`jump ${id}`)}
      onClose={() => {
        report('closed');
        setParagraphs(undefined);
      }}
    />
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
