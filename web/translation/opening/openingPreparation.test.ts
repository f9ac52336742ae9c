import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AgentApiError } from '../../api';
import { learningResponseSchema, ReaderStore, type CachedLearningResult, type DocumentSection, type LearningResponse } from '../../store';
import { contentHash, documentId, learningResponse, sha256Hex } from '../../store/testing/testFixtures';
import { advanceWithStore, timersFakedBesideTheStore } from '../../store/testing/storeClock';
import { createOpeningPreparation, openingTargets, type OpeningPreparationOptions, type OpeningProgress } from './openingPreparation';
import type { PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { RequestsStoppedError, throwIfRequestsStopped } from '../pageRun/pageRunErrors';

const response: LearningResponse = learningResponseSchema.parse(learningResponse());

function chapters(...starts: number[]): DocumentSection[] {
  return starts.map((pageStart, n) => ({
    sectionId: `c${n + 1}`,
    documentId,
    title: `${n + 1} Chapter`,
    depth: 0,
    pageStart,
    pageEnd: (starts[n + 1] ?? 80) - 1,
    source: 'pdf-outline' as const,
  }));
}

/** A fresh reader store over fake-indexeddb, and the factory that holds its database. */
async function freshStore() {
  const databases = new IDBFactory();
  return { databases, store: await ReaderStore.open(databases) };
}

/** Writes `record` into the store's results as it is, past the store's checks, as a damaged database would hold it. */
function putUncheckedResult(databases: IDBFactory, store: ReaderStore, record: unknown): Promise<void> {
  return new Promise((resolve, reject) => {
    const opening = databases.open(store.name);
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const db = opening.result;
      const transaction = db.transaction('results', 'readwrite');
      transaction.objectStore('results').put(record);
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

type Behaviour = (page: number, call: number) => Promise<LearningResponse> | LearningResponse;

/** A page run that answers by `behaviour`, stores the result like the real one and logs its calls. */
function pageRun(store: ReaderStore, behaviour: Behaviour = () => response) {
  const calls: [number, number][] = [];
  const started = Date.now();
  const runPage: ChapterPageRunner<PageRunDocument> = async (options) => {
    calls.push([options.pageIndex, Date.now() - started]);
    const answer = await behaviour(options.pageIndex, calls.length);
    const key = sha256Hex(`page ${options.pageIndex}`);
    await store.putResult({ key, documentId, response: answer, provider: 'p', model: 'm', promptVersion: 'v', createdAt: '2026-12-01T00:00:00Z', lastUsedAt: '2026-12-01T00:00:00Z' });
    answer.sections.forEach((section, index) => options.onSection?.(section, index));
    options.onResultKey?.(key);
    return answer;
  };
  return { runPage, calls, pages: () => calls.map(([page]) => page) };
}

function prepare(store: ReaderStore, runPage: ChapterPageRunner<PageRunDocument>, overrides: Partial<OpeningPreparationOptions> = {}) {
  const progress: OpeningProgress[] = [];
  const preparation = createOpeningPreparation({
    document: { numPages: 80 } as PageRunDocument,
    documentId,
    documentHash: contentHash,
    requestVersion: sha256Hex('settings'),
    targets: openingTargets(chapters(4, 30, 61)),
    store,
    runPage,
    onChange: (next) => progress.push(next),
    ...overrides,
  });
  return { preparation, progress, last: () => progress.at(-1)! };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: [...timersFakedBesideTheStore] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('opening preparation', () => {
  it('prepares 4, 5, 6, 30 and 61 one at a time, and a reopened book asks for nothing', async () => {
    const { store } = await freshStore();
    const first = pageRun(store);
    const { last } = prepare(store, first.runPage);
    await advanceWithStore(0);
    expect(first.pages()).toEqual([4, 5, 6, 30, 61]);
    expect(last()).toEqual({ done: 5, total: 5, processing: false, blocked: false });

    const again = pageRun(store);
    const reopened = prepare(store, again.runPage);
    await advanceWithStore(0);
    expect(again.calls).toEqual([]);
    expect(reopened.last()).toMatchObject({ done: 5, total: 5 });
    expect(await reopened.preparation.readReadyPage(30)).toEqual({ response, resultKey: sha256Hex('page 30') });
  });

  it.each([
    ['without sections', (stored: CachedLearningResult) => ({ ...stored, response: { ...stored.response, sections: [] } })],
    ['failing its schema', (stored: CachedLearningResult) => ({ ...stored, response: { ...stored.response, followUp: '' } })],
    ['of another book', (stored: CachedLearningResult) => ({ ...stored, documentId: sha256Hex('another book') })],
  ])('a reopened book does not trust a stored result %s: that page is prepared again', async (_case, spoil) => {
    const { databases, store } = await freshStore();
    prepare(store, pageRun(store).runPage);
    await advanceWithStore(0);
    const key = sha256Hex('page 30');
    const stored = await store.getResult(key);
    await putUncheckedResult(databases, store, spoil(stored!));

    const again = pageRun(store);
    const reopened = prepare(store, again.runPage);
    await advanceWithStore(0);
    expect(again.pages()).toEqual([30]);
    expect(reopened.last()).toMatchObject({ done: 5, total: 5 });
  });

  it('reads ahead only within a short first chapter', async () => {
    const { store } = await freshStore();
    const run = pageRun(store);
    prepare(store, run.runPage, { targets: openingTargets(chapters(4, 6, 61)) });
    await advanceWithStore(0);
    expect(run.pages()).toEqual([4, 5, 6, 61]);
  });

  it.each([
    [120, 60_000],
    [0, 1_000],
  ])('waits a Retry-After of %i s once, held to %i ms as the chapter run holds it, then fails on the second 429', async (seconds, wait) => {
    const { store } = await freshStore();
    const run = pageRun(store, (page) => {
      if (page === 4) throw new AgentApiError('busy', 429, seconds);
      return response;
    });
    const { last } = prepare(store, run.runPage);
    await advanceWithStore(wait - 1);
    expect(run.calls).toEqual([[4, 0]]);
    await advanceWithStore(1);
    expect(run.calls).toEqual([[4, 0], [4, wait]]);
    expect(last()).toMatchObject({ done: 0, blocked: true });
  });

  it('after a 402 starts no background page, still runs the page the reader opens, and its success resumes the background', async () => {
    const { store } = await freshStore();
    const run = pageRun(store, (_, call) => {
      if (call === 1) throw new AgentApiError('full', 402, undefined, 'page_allowance_exhausted');
      return response;
    });
    const { preparation, last } = prepare(store, run.runPage);
    await advanceWithStore(10_000);
    expect(run.pages()).toEqual([4]);
    expect(last()).toMatchObject({ blocked: true, processing: false });
    await expect(preparation.preparePage(30, {})).resolves.toEqual(response);
    await advanceWithStore(0);
    expect(run.pages()).toEqual([4, 30, 5, 6, 61]);
    expect(last()).toMatchObject({ done: 4, blocked: true });
  });

  it('after the chapter run\'s allowance stop starts no background page, and the one under way sends no request', async () => {
    const { store } = await freshStore();
    const gate = Promise.withResolvers<void>();
    const started: number[] = [];
    const requested: number[] = [];
    const runPage: ChapterPageRunner<PageRunDocument> = async (options) => {
      started.push(options.pageIndex);
      await gate.promise;
      throwIfRequestsStopped(options.mayRequest);
      requested.push(options.pageIndex);
      return response;
    };
    const { preparation, last } = prepare(store, runPage);
    await advanceWithStore(0);
    preparation.allowanceStopped?.();
    gate.resolve();
    await advanceWithStore(0);
    expect(started).toEqual([4]);
    expect(requested).toEqual([]);
    expect(last()).toMatchObject({ blocked: true, processing: false });
  });

  it('sends nothing for a caller that stopped asking the service: a pending page is not started, a run under way stops before its request', async () => {
    const { store } = await freshStore();
    const requested: number[] = [];
    const gate = Promise.withResolvers<void>();
    const runPage: ChapterPageRunner<PageRunDocument> = async (options) => {
      await gate.promise;
      throwIfRequestsStopped(options.mayRequest);
      requested.push(options.pageIndex);
      return response;
    };
    const { preparation } = prepare(store, runPage);
    preparation.setReadingActive(true);
    await advanceWithStore(0);
    expect(preparation.preparePage(61, { mayRequest: () => false })).toBeUndefined();
    let asking = true;
    const page = preparation.preparePage(30, { mayRequest: () => asking });
    const settled = page!.catch((error: unknown) => error);
    await advanceWithStore(0);
    asking = false;
    gate.resolve();
    await advanceWithStore(0);
    expect(await settled).toBeInstanceOf(RequestsStoppedError);
    expect(requested).toEqual([]);
  });

  it('starts no background page while reading is active; a running one finishes', async () => {
    const { store } = await freshStore();
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const run = pageRun(store, async (page) => {
      if (page === 4) await gate;
      return response;
    });
    const { preparation, last } = prepare(store, run.runPage);
    await advanceWithStore(0);
    preparation.setReadingActive(true);
    release();
    await advanceWithStore(0);
    expect(run.pages()).toEqual([4]);
    expect(last()).toMatchObject({ done: 1, processing: false });
    preparation.setReadingActive(false);
    await advanceWithStore(0);
    expect(run.pages()).toEqual([4, 5, 6, 30, 61]);
  });

  it('lets a caller join a run under way: sections so far replayed, later ones forwarded, one request', async () => {
    const { store } = await freshStore();
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const two = { ...response, sections: [response.sections[0], { ...response.sections[0], heading: 'Two' }] };
    const runPage: ChapterPageRunner<PageRunDocument> = async (options) => {
      options.onSection?.(two.sections[0], 0);
      await gate;
      options.onSection?.(two.sections[1], 1);
      options.onResultKey?.(sha256Hex('k'));
      return two;
    };
    const { preparation } = prepare(store, runPage);
    await advanceWithStore(0);
    const seen: string[] = [];
    const joined = preparation.preparePage(4, { onSection: (section) => seen.push(section.heading), onResultKey: (key) => seen.push(key) });
    const leaving = new AbortController();
    const left = preparation.preparePage(4, { signal: leaving.signal });
    leaving.abort();
    await expect(left).rejects.toMatchObject({ name: 'AbortError' });
    release();
    await expect(joined).resolves.toEqual(two);
    expect(seen).toEqual(['Filtration', 'Two', sha256Hex('k')]);
  });

  it('fails a page silent for 90 s as stalled, and stop rejects the waiting callers', async () => {
    const { store } = await freshStore();
    const { preparation, last } = prepare(store, () => new Promise<LearningResponse>(() => undefined));
    const waiting = preparation.preparePage(61, {});
    const failedFirst = preparation.preparePage(4, {})!.catch((error: unknown) => error);
    await advanceWithStore(90_000);
    expect(await failedFirst).toMatchObject({ name: 'PageRunIncompleteError', reason: 'stalled' });
    preparation.stop();
    await expect(waiting).rejects.toMatchObject({ name: 'AbortError' });
    expect(last().processing).toBe(false);
    await expect(preparation.preparePage(30, {})).rejects.toMatchObject({ name: 'AbortError' });
  });

  it('gives nothing for a page that is not an opening page', async () => {
    const { store } = await freshStore();
    const { preparation } = prepare(store, pageRun(store).runPage);
    expect(preparation.preparePage(7, {})).toBeUndefined();
  });
});
