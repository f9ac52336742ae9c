// The answer views, the concept map and the capture and note review sheets on their own, the
// sheets over the real IndexedDB. The query chooses the view and the faults of the draft store.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import type { ConceptMap } from '../../../web/store/records/conceptMapSchemas';
import { ReaderStore, type ContentBlock, type LearningResponse, type StudyNote } from '../../../web/store';
import {
  ConceptMapView,
  LearningResponseView,
  NoteReviewSheet,
  StudyCaptureSheet,
  type ActiveBlock,
  type CaptureSource,
  type DraftStore,
} from '../../../web/study';
import { report } from './events';

declare global {
  interface Window {
    learningPage: {
      setReaderBlock(blockId: string): void;
      activeBlock: ActiveBlock | undefined;
      drafts(): Promise<{ body: string; front: string; back: string; draftId: string }[]>;
      writes: string[];
      saves: string[];
      releaseSave(): void;
      failWrites(fail: boolean): void;
      failDeletes(fail: boolean): void;
      reopen(mode?: 'note' | 'card'): void;
      seedDrafts(count: number): Promise<void>;
    };
  }
}

const query = new URLSearchParams(location.search);
const view = query.get('view') ?? 'answer';
const documentId = '1a1b2c3d-4e5f-4a6b-8c7d-000000010000';
const block = (n: number) => `2b1b2c3d-4e5f-4a6b-8c7d-${n.toString(16).padStart(12, '0')}`;
const created = '2026-03-01T08:00:00.000Z';

function response(status: LearningResponse['verificationStatus']): LearningResponse {
  const filler = '腎元把血液過濾成原尿，再回收大部分的水與鹽。'.repeat(12);
  return {
    taskId: '3e905f41-8e42-4d6f-9a51-4b3c2d1e0f00',
    mode: 'explain',
    title: '腎元',
    summary: '<img src=x onerror="window.injected=true">腎元是腎臟的基本單位。',
    method: 'source-grounded',
    sections: [
      { heading: '過濾', body: filler, evidence: [{ blockId: block(1), pageIndex: 4, excerpt: 'The glomerulus filters.' }, { blockId: block(2), pageIndex: 4, excerpt: 'Plasma passes.' }] },
      { heading: '回收', body: filler, evidence: [{ blockId: block(3), pageIndex: 5, excerpt: 'Tubules reabsorb.' }] },
      { heading: '推論', body: '<b>這是推論</b>', evidence: [] },
    ],
    followUp: '為什麼蛋白質不會被過濾？',
    verificationStatus: status,
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
    glossaryAdditions: [],
  };
}

function AnswerPage({ status }: { status: LearningResponse['verificationStatus'] }) {
  const [activeBlock, setActiveBlock] = useState<ActiveBlock>();
  window.learningPage.activeBlock = activeBlock;
  window.learningPage.setReaderBlock = (blockId) => setActiveBlock({ blockId, source: 'reader' });
  return (
    <div style={{ height: 320, overflow: 'auto', width: 420 }} id="answer-scroll">
      <LearningResponseView
        response={response(status)}
        activeBlock={activeBlock}
        setActiveBlock={(next) => {
          report(`active:${next.blockId}:${next.source}`);
          setActiveBlock(next);
        }}
        onJump={(evidence) => report(`jump:${evidence.blockId}`)}
      />
    </div>
  );
}

const mapBlocks: ContentBlock[] = [1, 2, 3].map((n) => ({
  blockId: block(n),
  documentId,
  pageIndex: n + 2,
  kind: 'paragraph',
  source: 'pdf-text-layer',
  text: `Block ${n}`,
  rect: { x: 0, y: 0, width: 1, height: 0.1 },
  readingOrder: n,
  confidence: 1,
}));

const conceptMap: ConceptMap = {
  title: '腎元概念圖',
  nodes: [
    { id: 'a', label: '<i>腎元</i>', sourceBlockIds: [block(9), block(2)] },
    { id: 'b', label: '腎小球', sourceBlockIds: [block(1), block(3)] },
    { id: 'c', label: '腎小管', sourceBlockIds: [block(8)] },
  ],
  edges: [
    { id: 'e1', from: 'a', to: 'b', label: '<b>包含</b>', sourceBlockIds: [block(1)] },
    { id: 'e2', from: 'a', to: 'c', sourceBlockIds: [block(1)] },
  ],
};

// A long book's map: a spine of twenty concepts, each with one leaf, forty nodes in twenty layers.
const longMap: ConceptMap = {
  title: '長概念圖',
  nodes: Array.from({ length: 40 }, (_, n) => ({ id: `n${n}`, label: n < 20 ? `主幹概念 ${n + 1}` : `延伸概念 ${n - 19}`, sourceBlockIds: [block(1)] })),
  edges: Array.from({ length: 39 }, (_, n) =>
    n < 19
      ? { id: `s${n}`, from: `n${n}`, to: `n${n + 1}`, label: '導致', sourceBlockIds: [block(1)] }
      : { id: `l${n}`, from: `n${n - 19}`, to: `n${n + 1}`, label: '例如', sourceBlockIds: [block(1)] },
  ),
};

const source: CaptureSource = {
  pageIndex: 4,
  excerpt: 'The glomerulus filters plasma.',
  blockId: query.has('nonUuidBlock') ? 'p4-b1' : block(1),
  sourceAnchor: {
    anchorId: block(50),
    documentId,
    documentHash: 'a'.repeat(64),
    pageIndex: 4,
    rects: [{ x: 0.1, y: 0.1, width: 0.5, height: 0.05 }],
    selectedText: 'The glomerulus filters plasma.',
    contextHash: 'b'.repeat(64),
    anchorVersion: 1,
    quote: { exact: 'The glomerulus filters plasma.', sourceBlockIds: [block(1)] },
    createdAt: created,
  },
  selectedQuote: { text: '腎小球過濾血漿。', kind: 'translation' },
};

const faults = { writes: false, deletes: false };
let releaseSave: () => void = () => undefined;

function faultyStore(store: ReaderStore): DraftStore {
  return {
    listStudyDraftsOnPage: (id, kind, pageIndex) => store.listStudyDraftsOnPage(id, kind, pageIndex),
    putStudyDraft: (draft) => {
      window.learningPage.writes.push(String(draft.body || `${draft.front}|${draft.back}`));
      return faults.writes ? Promise.reject(new Error('quota')) : store.putStudyDraft(draft);
    },
    deleteStudyDraft: (id) => (faults.deletes ? Promise.reject(new Error('locked')) : store.deleteStudyDraft(id)),
  };
}

function CapturePage({ store }: { store: DraftStore | undefined }) {
  const [opening, setOpening] = useState<{ n: number; mode: 'note' | 'card' } | undefined>({ n: 0, mode: 'note' });
  window.learningPage.reopen = (mode = 'note') => setOpening((current) => ({ n: (current?.n ?? 0) + 1, mode }));
  if (!opening) return null;
  const save = (what: string) => async () => {
    window.learningPage.saves.push(what);
    if (query.has('hold')) await new Promise<void>((resolve) => (releaseSave = resolve));
  };
  return (
    <StudyCaptureSheet
      key={opening.n}
      source={source}
      initialMode={opening.mode}
      notes={[]}
      documentId={documentId}
      store={store}
      onClose={() => {
        report('close');
        setOpening(undefined);
      }}
      onSaveNote={save('note')}
      onSaveCard={save('card')}
      onJumpToNote={() => undefined}
    />
  );
}

function reviewNotes(count: number): StudyNote[] {
  return Array.from({ length: count }, (_, n) => ({
    noteId: `4d1b2c3d-4e5f-4a6b-8c7d-${n.toString(16).padStart(12, '0')}`,
    documentId,
    pageIndex: n,
    sourceExcerpt: n === 0 ? 'The glomerulus filters plasma. '.repeat(30) : `第 ${n + 1} 段原文`,
    body: `理解 ${n + 1}`,
    createdAt: created,
    updatedAt: created,
  }));
}

async function main() {
  window.learningPage = {
    setReaderBlock: () => undefined,
    activeBlock: undefined,
    drafts: async () => [],
    writes: [],
    saves: [],
    releaseSave: () => releaseSave(),
    failWrites: (fail) => (faults.writes = fail),
    failDeletes: (fail) => (faults.deletes = fail),
    reopen: () => undefined,
    seedDrafts: async () => undefined,
  };
  let page;
  if (view === 'answer' || view === 'source-only') page = <AnswerPage status={view === 'answer' ? 'verified' : 'source-only'} />;
  else if (view === 'long-map') {
    page = (
      <div className="long-map-sheet" style={{ width: 720 }}>
        <ConceptMapView map={longMap} blocks={mapBlocks} onJump={() => undefined} />
      </div>
    );
  } else if (view === 'map') page = <ConceptMapView map={conceptMap} blocks={mapBlocks} onJump={(target) => report(`jump:${target.blockId}:${target.pageIndex}:${target.excerpt}`)} />;
  else if (view === 'review') {
    page = <NoteReviewSheet documentId={documentId} notes={reviewNotes(101)} cards={[]} onSave={async () => report('saved')} onJumpToNote={() => undefined} onClose={() => report('close')} />;
  } else {
    const store = await ReaderStore.open(indexedDB, 'learning-page');
    window.learningPage.drafts = () => store.listStudyDrafts(documentId);
    window.learningPage.seedDrafts = async (count) => {
      for (let n = 0; n < count; n += 1) {
        await store.putStudyDraft({
          draftId: `9a1b2c3d-4e5f-4a6b-8c7d-${n.toString(16).padStart(12, '0')}`,
          documentId,
          kind: 'note',
          pageIndex: n % 100,
          sourceExcerpt: `第 ${n} 段`,
          body: `草稿 ${n}`,
          front: '',
          back: '',
          createdAt: created,
          updatedAt: created,
        });
      }
    };
    page = <CapturePage store={query.has('nostore') ? undefined : faultyStore(store)} />;
  }
  // The draft bench measures one mount, as the program does, not StrictMode's double effects.
  createRoot(document.getElementById('root')!).render(query.has('bench') ? page : <StrictMode>{page}</StrictMode>);
}

void main();
