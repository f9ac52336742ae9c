// @vitest-environment jsdom
import { IDBFactory } from 'fake-indexeddb';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TextDocument, TextPage } from '../../pdf';
import { FIXTURE_DOCUMENT_ID as documentId, lineBlock } from '../../pdf/testing/blockFixtures';
import { currentReaderStore, openReaderStoreForUser, resetReaderStore, setCurrentUserProvider, type ContentBlock, type DocumentSection } from '../../store';
import { useBookMapBuilder, type BookMapState, type OutlineStatus } from '../bookMap/useBookMapBuilder';
import { actUntil, nextTurn, waitUntil } from '../../testing/waitUntil';
import { useLearningUnits, type LearningUnitsState, type ParagraphLoader, type UnitsTarget } from './useLearningUnits';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;

beforeEach(() => {
  vi.stubGlobal('indexedDB', new IDBFactory());
  resetReaderStore();
  root = createRoot(document.createElement('div'));
});

afterEach(() => {
  act(() => root.unmount());
  resetReaderStore();
  setCurrentUserProvider();
  vi.unstubAllGlobals();
});

describe('useLearningUnits', () => {
  const page = (pageIndex: number): ContentBlock[] => [
    lineBlock(`Heading ${pageIndex}`, { pageIndex, readingOrder: 0, kind: 'heading' }),
    ...[1, 2, 3].map((i) => lineBlock(`Paragraph ${pageIndex}.${i}`, { pageIndex, readingOrder: i })),
  ];
  const load: ParagraphLoader = async (pageIndex) => {
    if (pageIndex === 2) throw new Error('unreadable');
    return page(pageIndex);
  };
  let state: LearningUnitsState;
  function Probe({ target }: { target: UnitsTarget }) {
    state = useLearningUnits(documentId, target, load);
    return null;
  }

  it('cuts the window into units, marks expanded pages and keeps their status for the next visit', async () => {
    const target = { key: 'chapter-1', pageStart: 0, pageEnd: 3 };
    await act(async () => root.render(<Probe target={target} />));
    await actUntil(() => state.units.length === 3);
    expect(state.units.map((unit) => unit.status)).toEqual(['not-started', 'not-started', 'not-started']);
    act(() => state.markPagesExpanded([1]));
    expect(state.units.map((unit) => unit.status)).toEqual(['not-started', 'in-progress', 'not-started']);
    const store = await currentReaderStore();
    await waitUntil(async () => (await store!.getUnits(documentId))?.units[1].status === 'in-progress', { what: 'the stored units' });
    expect((await store!.getUnits(documentId))?.units.map((unit) => unit.status)).toEqual([
      'not-started',
      'in-progress',
      'not-started',
    ]);
    act(() => root.unmount());
    root = createRoot(document.createElement('div'));
    await act(async () => root.render(<Probe target={{ ...target }} />));
    await actUntil(() => state.units.length === 3);
    expect(state.units[1].status).toBe('in-progress');
  });

  it("saves the marked units to the store of the account they were marked under, also when the account changes at once", async () => {
    setCurrentUserProvider(async () => ({ id: 'reader-a' }));
    const target = { key: 'chapter-1', pageStart: 0, pageEnd: 3 };
    await act(async () => root.render(<Probe target={target} />));
    await actUntil(() => state.units.length === 3);
    const marked = await currentReaderStore();
    act(() => {
      state.markPagesExpanded([1]);
      setCurrentUserProvider(async () => ({ id: 'reader-b' }));
      resetReaderStore();
    });
    const reopened = await openReaderStoreForUser('reader-a', globalThis.indexedDB);
    try {
      await waitUntil(async () => (await reopened.getUnits(documentId))?.units[1].status === 'in-progress', { what: 'the units in the marking account\'s store' });
    } finally {
      reopened.close();
    }
    expect(marked?.name).toBe('reader-store');
    const other = await currentReaderStore();
    expect(other?.name).toBe('reader-store:reader-b');
    expect(await other?.getUnits(documentId)).toBeUndefined();
  });

  it('gives no units for a window of more than 60 pages', async () => {
    await act(async () => root.render(<Probe target={{ key: 'whole', pageStart: 0, pageEnd: 63 }} />));
    await act(nextTurn);
    expect(state.units).toEqual([]);
  });
});

describe('useBookMapBuilder', () => {
  /** A page of one text line: a chapter label on page 0, plain text elsewhere. */
  const fakePage = (pageNumber: number): TextPage => ({
    getViewport: () => ({ width: 600, height: 800, transform: [1, 0, 0, -1, 0, 800] }),
    getTextContent: async () => ({
      items: [
        {
          str: pageNumber === 1 ? 'INTRODUCTION' : `Plain text of page ${pageNumber}.`,
          transform: [10, 0, 0, 10, 72, 600],
          width: 200,
          height: 10,
        },
      ],
    }),
  });
  const pdf: TextDocument = { getPage: async (n) => fakePage(n) };
  const noSections: DocumentSection[] = [];
  let state: BookMapState;
  function Probe({ status }: { status: OutlineStatus }) {
    state = useBookMapBuilder(pdf, documentId, 4, noSections, status, 0);
    return null;
  }

  it('waits for the outline, then maps every page and stores the map', async () => {
    await act(async () => root.render(<Probe status="loading" />));
    expect(state).toEqual({ map: undefined, progress: 0, complete: false });
    await act(async () => root.render(<Probe status="ready" />));
    await actUntil(() => state.complete);
    expect(state.progress).toBe(1);
    expect(state.map?.headings.map((heading) => heading.text)).toEqual(['INTRODUCTION']);
    const store = await currentReaderStore();
    await waitUntil(async () => (await store!.getBookMap(documentId))?.builtPages.length === 4, { what: 'the stored book map' });
    expect((await store!.getBookMap(documentId))?.builtPages).toEqual([0, 1, 2, 3]);
  });
});
