import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  chapterCheckpointKey,
  learningResponseSchema,
  ReaderStore,
  type ChapterCheckpoint,
  type CheckpointIdentity,
  type LearningResponse,
  type TranslatedChapter,
} from '../../store';
import { cachedResult, contentHash, documentId, learningResponse, sha256Hex } from '../../store/testing/testFixtures';
import { buildChapterCheckpoint, CheckpointWriter, loadChapterCheckpoint, pauseChapterCheckpoint } from './chapterCheckpoints';
import type { ChapterPageState } from '../chapterRun/chapterTranslationRun';
import { cacheTranslatedChapter, loadTranslatedChapterIds, translatedChapterIds } from './translatedChapters';

const identity: CheckpointIdentity = {
  documentId,
  documentHash: contentHash,
  targetKey: 's1',
  requestVersion: sha256Hex('version 1'),
  pageStart: 10,
  pageEnd: 20,
};
const target = { key: 's1', title: 'Renal physiology', pageStart: 10, pageEnd: 20 };

function response(body: string, verified = true): LearningResponse {
  const base = learningResponseSchema.parse(learningResponse());
  return {
    ...base,
    sections: [base.sections[0], { ...base.sections[0], heading: 'Second', body }].map((section, n) => ({ ...section, body: `${body} ${n}` })),
    verificationStatus: verified ? 'verified' : 'needs-review',
  };
}

function ready(pageIndex: number, body: string, resultKey?: string): ChapterPageState {
  return { pageIndex, status: 'ready', attempts: 1, response: response(body), ...(resultKey ? { resultKey } : {}) };
}

let store: ReaderStore;

beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory());
});

afterEach(() => {
  store.close();
  vi.restoreAllMocks();
});

describe('chapter checkpoints', () => {
  const stored = () => buildChapterCheckpoint(identity, [{ pageIndex: 12, status: 'running', attempts: 1 }]);

  it.each<[string, (record: ChapterCheckpoint) => unknown]>([
    ['another request version', (record) => ({ ...record, requestVersion: sha256Hex('version 2') })],
    ['another window end', (record) => ({ ...record, pageEnd: 30 })],
    ['another book hash', (record) => ({ ...record, documentHash: sha256Hex('other') })],
    ['a page outside the window', (record) => ({ ...record, pages: [{ pageIndex: 40, status: 'ready', attempts: 1 }] })],
    ['an unknown status', (record) => ({ ...record, pages: [{ pageIndex: 12, status: 'done', attempts: 1 }] })],
    ['no pages list', (record) => ({ ...record, pages: undefined })],
  ])('ignores a stored checkpoint with %s', async (_, change) => {
    const fake = { getChapterCheckpoint: async () => change(stored()) as ChapterCheckpoint };
    expect(await loadChapterCheckpoint(fake, identity)).toBeUndefined();
  });

  it('reads back a matching checkpoint, and nothing when the store fails', async () => {
    await store.putChapterCheckpoint(stored());
    expect((await loadChapterCheckpoint(store, identity))?.pages).toEqual([{ pageIndex: 12, status: 'running', attempts: 1 }]);
    expect(await loadChapterCheckpoint({ getChapterCheckpoint: () => Promise.reject(new Error('gone')) }, identity)).toBeUndefined();
  });

  it('pauses queued and running pages only', () => {
    const record = buildChapterCheckpoint(identity, [
      { pageIndex: 10, status: 'queued', attempts: 0 },
      { pageIndex: 11, status: 'running', attempts: 2 },
      { pageIndex: 12, status: 'ready', attempts: 1 },
      { pageIndex: 13, status: 'unavailable', attempts: 3, errorCode: 'http-503' },
    ]);
    expect(pauseChapterCheckpoint(record).pages.map((page) => page.status)).toEqual(['paused', 'paused', 'ready', 'unavailable']);
  });

  it('writes in order, each after the previous one settled, and reports failed writes', async () => {
    const written: number[] = [];
    const errors: unknown[] = [];
    let calls = 0;
    let failFirst!: () => void;
    const firstFails = new Promise<void>((resolve) => (failFirst = resolve));
    const slow = {
      putChapterCheckpoint: async (record: ChapterCheckpoint) => {
        calls += 1;
        if (calls === 1) {
          await firstFails;
          throw new Error('disk full');
        }
        written.push(record.pages[0].attempts);
        return record;
      },
    };
    const writer = new CheckpointWriter(slow, identity, (error) => errors.push(error));
    void writer.schedule([{ pageIndex: 10, status: 'running', attempts: 1 }]);
    void writer.schedule([{ pageIndex: 10, status: 'running', attempts: 2 }]);
    void writer.schedule([{ pageIndex: 10, status: 'ready', attempts: 3 }]);
    failFirst();
    await writer.flush();
    expect(written).toEqual([2, 3]);
    expect(errors).toHaveLength(1);
  });
});

describe('a checkpoint writer whose writes fail', () => {
  afterEach(() => vi.useRealTimers());

  it('tries the newest state again on a timer until it lands, tells of the failure once, and stops when closed', async () => {
    vi.useFakeTimers();
    const written: number[] = [];
    const errors: unknown[] = [];
    let refusing = true;
    const store = {
      putChapterCheckpoint: async (record: ChapterCheckpoint) => {
        if (refusing) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        written.push(record.pages[0].attempts);
        return record;
      },
    };
    const writer = new CheckpointWriter(store, identity, (error) => errors.push(error));
    await writer.schedule([{ pageIndex: 10, status: 'unavailable', attempts: 1, errorCode: 'page_allowance_exhausted' }]);
    await vi.advanceTimersByTimeAsync(2_000 + 4_000 + 8_000);
    expect(written).toEqual([]);
    refusing = false;
    await vi.advanceTimersByTimeAsync(16_000);
    expect(written).toEqual([1]);
    expect(errors).toHaveLength(1);

    // A new failing state is tried again only while the writer is open.
    refusing = true;
    await writer.schedule([{ pageIndex: 10, status: 'ready', attempts: 2 }]);
    writer.close();
    refusing = false;
    await vi.advanceTimersByTimeAsync(120_000);
    expect(written).toEqual([1]);
    expect(errors).toHaveLength(2);
  });
});

describe('translated chapters', () => {
  it('merges two pages that become ready at the same moment, each replacing only its own sections', async () => {
    await Promise.all([
      cacheTranslatedChapter(documentId, target, [ready(10, 'ten')], store),
      cacheTranslatedChapter(documentId, target, [ready(11, 'eleven')], store),
    ]);
    await cacheTranslatedChapter(documentId, target, [ready(10, 'TEN')], store);
    const record = await store.getTranslatedChapter(documentId, 's1');
    expect(record?.sections.map((section) => [section.sectionId, section.translatedText])).toEqual([
      ['11-0', 'eleven 0'],
      ['11-1', 'eleven 1'],
      ['10-0', 'TEN 0'],
      ['10-1', 'TEN 1'],
    ]);
    expect(record?.sections[0]).toMatchObject({ originalText: 'The nephron', pageIndex: 11 });
  });

  it('records the provider and model the service reported for the pages', async () => {
    const result = { ...cachedResult(1, '2026-12-01T00:00:00Z'), provider: 'acme-ai', model: 'translator-9' };
    await store.putResult(result);
    await cacheTranslatedChapter(documentId, target, [ready(10, 'ten', result.key)], store);
    expect(await store.getTranslatedChapter(documentId, 's1')).toMatchObject({ provider: 'acme-ai', modelId: 'translator-9', verificationStatus: 'verified' });
  });

  it('keeps needs-review while a page that needed review is kept, and clears it when that page verifies', async () => {
    const status = async () => (await store.getTranslatedChapter(documentId, 's1'))?.verificationStatus;
    await cacheTranslatedChapter(documentId, target, [{ ...ready(10, 'ten'), response: response('ten', false) }], store);
    await cacheTranslatedChapter(documentId, target, [ready(11, 'eleven')], store);
    expect(await status()).toBe('needs-review');
    await cacheTranslatedChapter(documentId, target, [ready(10, 'ten again'), ready(11, 'eleven')], store);
    expect(await status()).toBe('verified');
  });

  it('rebuilds a stored record that fails its schema instead of trusting it', async () => {
    const broken = { chapterId: 's1', documentId, title: '', sections: 'nonsense', createdAt: 'yesterday' } as unknown as TranslatedChapter;
    const put = vi.fn(async (record: TranslatedChapter) => record);
    const fake = { getTranslatedChapter: async () => broken, putTranslatedChapter: put, getResult: async () => undefined };
    await cacheTranslatedChapter(documentId, target, [ready(10, 'ten')], fake);
    const written = put.mock.calls[0][0];
    expect(written.sections.map((section) => section.sectionId)).toEqual(['10-0', '10-1']);
    expect(written).toMatchObject({ title: 'Renal physiology', provider: 'unknown', modelId: 'unknown' });
    expect(Number.isNaN(Date.parse(written.createdAt))).toBe(false);
  });

  it('logs a failed write and does not raise it, answering that nothing was written', async () => {
    const error = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const fake = { getTranslatedChapter: async () => undefined, putTranslatedChapter: () => Promise.reject(new Error('quota')), getResult: async () => undefined };
    await expect(cacheTranslatedChapter(documentId, target, [ready(10, 'ten')], fake)).resolves.toBe('failed');
    expect(error).toHaveBeenCalledWith('[useChapterNotes] Failed to cache translated chapter:', expect.any(Error));
  });

  it('lists the windows with a section on every page, each under its own key', () => {
    const chapter = (chapterId: string, pageStart: number, pageEnd: number, pages: number[]): TranslatedChapter => ({
      chapterId,
      documentId,
      title: 't',
      pageStart,
      pageEnd,
      modelId: 'm',
      provider: 'p',
      sections: pages.map((pageIndex) => ({ sectionId: `${pageIndex}-0`, originalText: 'o', translatedText: 't', evidenceBlockIds: [], pageIndex })),
      verificationStatus: 'verified',
      createdAt: '2026-12-01T00:00:00Z',
      updatedAt: '2026-12-01T00:00:00Z',
    });
    const all = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, k) => from + k);
    expect(
      translatedChapterIds([chapter('s1', 0, 63, all(0, 63)), chapter('s1#w1', 64, 70, all(64, 70)), chapter('s2', 71, 80, all(71, 79))]),
    ).toEqual(new Set(['s1', 's1#w1']));
  });

  it.each<[string, Partial<ChapterCheckpoint['pages'][number]>, boolean]>([
    ['a blank page the run found no text on', { status: 'unavailable', errorCode: 'NoReadableSourceError' }, true],
    ['a page ready without sections of its own', { status: 'ready' }, true],
    ['a page that failed for another reason', { status: 'unavailable', errorCode: 'http-500' }, false],
    ['a page still queued', { status: 'queued' }, false],
  ])('counts %s as covered: %s', async (_, page, readable) => {
    const sections = [10, 11, 13].map((pageIndex) => ({ sectionId: `${pageIndex}-0`, originalText: 'o', translatedText: 't', evidenceBlockIds: [], pageIndex }));
    const window = { ...target, pageEnd: 13 };
    await store.putTranslatedChapter({
      chapterId: 's1',
      documentId,
      title: 't',
      pageStart: 10,
      pageEnd: 13,
      modelId: 'm',
      provider: 'p',
      sections,
      verificationStatus: 'verified',
      createdAt: '2026-12-01T00:00:00Z',
      updatedAt: '2026-12-01T00:00:00Z',
    });
    const identity13 = { ...identity, pageEnd: window.pageEnd };
    await store.putChapterCheckpoint(buildChapterCheckpoint(identity13, [{ pageIndex: 12, attempts: 1, status: 'ready', ...page }]));
    expect((await loadTranslatedChapterIds(store, documentId)).has('s1')).toBe(readable);
  });

  it('names checkpoints by identity', () => {
    expect(buildChapterCheckpoint(identity, []).key).toBe(chapterCheckpointKey(identity));
  });
});
