// A chapter flow of plain pages with the flow hooks, the page marker and a piece of reading
// chrome. "?layout=self" makes the flow element scroll itself; otherwise the window scrolls; with
// "&top=N" the self-scrolling flow starts N pixels down the window; "above=N" puts N pixels of
// content above the flow, as the reader's header, hints and chapter title stand above it.
// `startFlow` shows pages of given heights whose requests are logged; `startNotesFlow` shows the
// pages of a chapter run whose set-up is held until `releaseRun`.
import { StrictMode, useMemo, useState, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import {
  FlowPageMarker,
  FLOW_CHROME,
  useFlowChromeHiding,
  useFlowPageRequests,
  useHoldRequestedPage,
  useReportVisiblePosition,
  useVisibleFlowPage,
} from '../../../web/reader';
import type { LearningResponse } from '../../../web/store';
import type { PageRunDocument } from '../../../web/translation/pageRun/expandPage';
import { useChapterNotes } from '../../../web/translation/notes/useChapterNotes';
import { report } from './events';

interface FlowOptions {
  heights: number[];
  pageIndex: number | null;
  resumeOffset: number;
}

declare global {
  interface Window {
    startFlow(options: FlowOptions): void;
    startNotesFlow(pages: number): void;
    releaseRun(): void;
    setTarget(key: string): void;
    setSheetOpen(open: boolean): void;
    growAbove(page: number, by: number): void;
    requested: number[][];
    positions: [number, number][];
    ranPages: number[];
  }
}

window.requested = [];
window.positions = [];
window.ranPages = [];
const query = new URLSearchParams(location.search);
const selfScrolling = query.get('layout') === 'self';
const flowTop = Number(query.get('top') ?? 0);
const above = Number(query.get('above') ?? 0);
const flowStyle = selfScrolling && flowTop > 0 ? { marginTop: flowTop, height: `calc(100vh - ${flowTop}px)` } : undefined;
const chromeAttribute = { [FLOW_CHROME]: '' };

const taskId = '6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b';
const blockId = '1c7e3d2f-6c20-8b4d-ae3f-2a1b3c4d5e6f';
function cannedResponse(page: number): LearningResponse {
  return {
    taskId,
    mode: 'translate',
    title: `第 ${page + 1} 頁`,
    summary: '摘要',
    method: 'faithful-translation',
    sections: [{ heading: '段落', body: `第 ${page + 1} 頁的譯文。`, evidence: [{ blockId, pageIndex: page, excerpt: 'Source.' }] }],
    followUp: '無',
    verificationStatus: 'verified',
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
    glossaryAdditions: [],
  };
}

let releaseHeldRun: () => void = () => undefined;
const heldRun = new Promise<void>((resolve) => {
  releaseHeldRun = resolve;
});
window.releaseRun = () => releaseHeldRun();
const heldPreparation = {
  readReadyPage: async () => {
    await heldRun;
    return undefined;
  },
  preparePage: () => undefined,
};

function Flow({ children, requestPages, targetKey, pageIndex, resumeOffset, readyPages, sheetOpen }: {
  children: ReactNode;
  requestPages: (pages: number[]) => void;
  targetKey: string;
  pageIndex: number | null;
  resumeOffset: number;
  readyPages: number[];
  sheetOpen: boolean;
}) {
  const [flow, setFlow] = useState<HTMLElement | null>(null);
  useFlowChromeHiding(flow !== null, sheetOpen, flow);
  useFlowPageRequests(flow, requestPages, targetKey);
  const visible = useVisibleFlowPage(flow, targetKey);
  useReportVisiblePosition(visible, (page, offset) => window.positions.push([page, offset]));
  useHoldRequestedPage(flow, 'book', pageIndex, resumeOffset);
  return (
    <>
      <header className="flow-chrome" {...chromeAttribute}>
        <button type="button" id="chrome-button" onClick={() => report('chrome clicked')}>
          選單
        </button>
      </header>
      {above > 0 ? <div className="flow-above" style={{ height: above }} /> : null}
      <div ref={setFlow} className={selfScrolling ? 'flow flow-self' : 'flow'} style={flowStyle}>
        <FlowPageMarker visible={visible} pageIndex={pageIndex ?? 0} readyPages={readyPages} />
        {children}
        <div data-page-index="not-a-page" className="flow-odd" />
      </div>
    </>
  );
}

function PlainFlow({ options, targetKey, sheetOpen }: { options: FlowOptions; targetKey: string; sheetOpen: boolean }) {
  const [heights, setHeights] = useState(options.heights);
  window.growAbove = (page, by) => setHeights((known) => known.map((height, i) => (i < page ? height + by : height)));
  return (
    <Flow
      requestPages={(pages) => window.requested.push(pages)}
      targetKey={targetKey}
      pageIndex={options.pageIndex}
      resumeOffset={options.resumeOffset}
      readyPages={heights.map((_, i) => i)}
      sheetOpen={sheetOpen}
    >
      {heights.map((height, i) => (
        <article key={i} className="immersive-translation" data-page-index={i} style={{ height }}>
          第 {i + 1} 頁
        </article>
      ))}
    </Flow>
  );
}

function NotesFlow({ pages }: { pages: number }) {
  const target = useMemo(() => ({ key: 'notes', title: '測試章', pageStart: 0, pageEnd: pages - 1 }), [pages]);
  const book = useMemo(() => ({ numPages: pages }) as PageRunDocument, [pages]);
  const notes = useChapterNotes(book, 'flow-test-book', target, 0, 'authorized', undefined, {
    documentHash: 'b'.repeat(64),
    accountId: 'anonymous',
    requestVersion: 'c'.repeat(64),
    store: null,
    openingPreparation: heldPreparation,
    runPage: async ({ pageIndex }) => {
      window.ranPages.push(pageIndex);
      return cannedResponse(pageIndex);
    },
    pageQuota: async () => null,
  });
  const ready = notes.pages.filter((page) => page.status === 'ready').map((page) => page.pageIndex);
  return (
    <Flow requestPages={notes.requestPages} targetKey="notes" pageIndex={null} resumeOffset={0} readyPages={ready} sheetOpen={false}>
      {notes.pages.map((page) =>
        page.status === 'ready' ? (
          <article key={page.pageIndex} className="immersive-translation" data-page-index={page.pageIndex} style={{ height: 900 }}>
            {page.response?.sections[0].body}
          </article>
        ) : (
          <div key={page.pageIndex} className="flow-placeholder" data-page-index={page.pageIndex} style={{ height: 900 }}>
            第 {page.pageIndex + 1} 頁準備中
          </div>
        ),
      )}
    </Flow>
  );
}

function Harness() {
  const [options, setOptions] = useState<FlowOptions>();
  const [notesPages, setNotesPages] = useState<number>();
  const [targetKey, setTargetKey] = useState('a');
  const [sheetOpen, setSheetOpen] = useState(false);
  window.startFlow = setOptions;
  window.startNotesFlow = setNotesPages;
  window.setTarget = setTargetKey;
  window.setSheetOpen = setSheetOpen;
  if (notesPages !== undefined) return <NotesFlow pages={notesPages} />;
  return options ? <PlainFlow options={options} targetKey={targetKey} sheetOpen={sheetOpen} /> : null;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
