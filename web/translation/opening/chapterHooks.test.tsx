// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { learningResponseSchema, type ChapterTarget, type LearningResponse } from '../../store';
import { contentHash, documentId, learningResponse, sha256Hex } from '../../store/testing/testFixtures';
import type { PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { useChapterNotes, type ChapterNotes } from '../notes/useChapterNotes';
import { actUntil, nextTurn } from '../../testing/waitUntil';
import { useOpeningPreparation, type OpeningPreparationState } from './useOpeningPreparation';
import { useReadingActivity } from './useReadingActivity';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const response: LearningResponse = learningResponseSchema.parse(learningResponse());
const book = { numPages: 40 } as PageRunDocument;
const requestVersion = sha256Hex('settings');
let root: Root;

beforeEach(() => {
  root = createRoot(document.createElement('div'));
});

afterEach(() => {
  act(() => root.unmount());
});


describe('useChapterNotes', () => {
  let notes: ChapterNotes;
  function Probe({ target, currentPage, runPage }: { target: ChapterTarget; currentPage: number; runPage: ChapterPageRunner<PageRunDocument> }) {
    notes = useChapterNotes(book, documentId, target, currentPage, 'authorized', undefined, {
      documentHash: contentHash,
      accountId: 'reader',
      requestVersion,
      store: null,
      runPage,
      pageQuota: async () => null,
    });
    return null;
  }

  it('runs the window, moves the page the reader goes to forward, and starts afresh for a new window', async () => {
    const asked: number[] = [];
    const waiting: (() => void)[] = [];
    const runPage: ChapterPageRunner<PageRunDocument> = (options) => {
      asked.push(options.pageIndex);
      return new Promise((resolve) => waiting.push(() => resolve(response)));
    };
    const first = { key: 's1', title: 'One', pageStart: 0, pageEnd: 9 };
    await act(async () => root.render(<Probe target={first} currentPage={0} runPage={runPage} />));
    await actUntil(() => asked.length === 3);
    expect(notes.pages.map((page) => page.status).slice(0, 4)).toEqual(['running', 'running', 'running', 'idle']);

    await act(async () => root.render(<Probe target={first} currentPage={7} runPage={runPage} />));
    expect(notes.pages[7].status).toBe('queued');
    await act(async () => waiting.shift()!());
    await actUntil(() => asked.length === 4);
    expect(asked).toEqual([0, 1, 2, 7]);
    expect(notes.done).toBe(1);

    const second = { key: 's2', title: 'Two', pageStart: 10, pageEnd: 19 };
    await act(async () => root.render(<Probe target={second} currentPage={12} runPage={runPage} />));
    await actUntil(() => asked.length === 7);
    expect(asked.slice(4)).toEqual([12, 13, 14]);
    expect(notes.target?.key).toBe('s2');
    expect(notes.pages.map((page) => page.pageIndex)).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19]);
  });
});

describe('useOpeningPreparation', () => {
  let state: OpeningPreparationState;
  const seenPending: boolean[] = [];
  function Probe({ enabled }: { enabled: boolean }) {
    const targets = [
      { key: 'c1', title: 'One', pageStart: 4, pageEnd: 29 },
      { key: 'c2', title: 'Two', pageStart: 30, pageEnd: 39 },
    ];
    state = useOpeningPreparation(book, documentId, targets, { documentHash: contentHash, accountId: 'reader', requestVersion }, enabled, {
      store: null,
      runPage: vi.fn(async () => response),
    });
    seenPending.push(state.pending);
    return null;
  }

  it('is pending until the preparation exists, then reports its progress', async () => {
    await act(async () => root.render(<Probe enabled={false} />));
    expect(state).toMatchObject({ preparation: undefined, pending: false });
    seenPending.length = 0;
    act(() => root.render(<Probe enabled />));
    expect(seenPending[0]).toBe(true);
    await actUntil(() => state.progress?.done === 4 && !state.progress.processing && !state.pending);
    expect(state.progress).toEqual({ done: 4, total: 4, processing: false, blocked: false });
    expect(state.pending).toBe(false);
  });
});

describe('useReadingActivity', () => {
  const targets = [
    { key: 'c1', title: 'One', pageStart: 4, pageEnd: 29 },
    { key: 'c2', title: 'Two', pageStart: 30, pageEnd: 39 },
  ];
  const chapter = { key: 'c2', title: 'Two', pageStart: 30, pageEnd: 31 };
  let notes: ChapterNotes;
  let opening: OpeningPreparationState;

  it.each([
    ['tells', true, [4]],
    ['without it the background runs on', false, [4, 5]],
  ])('%s the opening preparation to start no background page while the chapter run has pages running', async (_case, wired, whileReading) => {
    const prepared: number[] = [];
    const preparing: (() => void)[] = [];
    const preparePage: ChapterPageRunner<PageRunDocument> = (options) => {
      prepared.push(options.pageIndex);
      return new Promise((resolve) => preparing.push(() => resolve(response)));
    };
    const reading: (() => void)[] = [];
    const readPage: ChapterPageRunner<PageRunDocument> = () => new Promise((resolve) => reading.push(() => resolve(response)));
    function Probe() {
      opening = useOpeningPreparation(book, documentId, targets, { documentHash: contentHash, accountId: 'reader', requestVersion }, true, {
        store: null,
        runPage: preparePage,
      });
      notes = useChapterNotes(book, documentId, chapter, 30, 'authorized', undefined, {
        documentHash: contentHash,
        accountId: 'reader',
        requestVersion,
        store: null,
        runPage: readPage,
        pageQuota: async () => null,
      });
      useReadingActivity(wired ? opening.preparation : undefined, notes.pages);
      return null;
    }
    await act(async () => root.render(<Probe />));
    await actUntil(() => reading.length === 2 && prepared.length === 1);
    // The background page under way finishes; the next one waits for the reader's pages.
    await act(async () => preparing.shift()!());
    // Turns enough for the preparation to start its next page if nothing holds it back.
    for (let turn = 0; turn < 20; turn += 1) await act(nextTurn);
    expect(prepared).toEqual(whileReading);

    await act(async () => reading.splice(0).forEach((release) => release()));
    for (let round = 0; round < 10 && opening.progress?.done !== 4; round += 1) {
      await actUntil(() => preparing.length > 0);
      await act(async () => preparing.shift()?.());
    }
    expect(prepared).toEqual([4, 5, 6, 30]);
  });
});
