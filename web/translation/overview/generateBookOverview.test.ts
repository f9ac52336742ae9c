import { afterEach, describe, expect, it } from 'vitest';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { faults } from '../../../tools/stand-in/translationStandIn';
import { learningResponseSchema, type BookProfile, type LearningResponse } from '../../store';
import { contentHash, documentId, otherContentHash } from '../../store/testing/testFixtures';
import { generateBookOverview } from './generateBookOverview';
import { freshBookProfile, isResumableBookProfile } from './overviewProfile';
import { overviewBatches } from './overviewSegments';
import { verifyOverviewEvidence } from './verifyOverviewEvidence';
import { chapterSection, overviewBook, pageBlock, proseOf, type OverviewBook } from './testing/overviewBook';

let book: OverviewBook | undefined;
afterEach(() => book?.store.close());

const noLabel = (profile: BookProfile) => profile.chapters.map((chapter) => chapter.sectionId);

describe('generateBookOverview', () => {
  it('summarises 30 pages without chapters in three page segments and stores each', async () => {
    book = await overviewBook();
    const progress: BookProfile[] = [];
    const profile = await generateBookOverview(book.options({ onProgress: (copy) => progress.push(copy) }));
    expect(noLabel(profile)).toEqual(['overview:0:11', 'overview:12:23', 'overview:24:29']);
    expect(profile.chapters.map((chapter) => chapter.title)).toEqual(['第 1–12 頁', '第 13–24 頁', '第 25–30 頁']);
    expect(profile.coverage?.processedPages).toEqual(Array.from({ length: 30 }, (_, n) => n));
    expect(profile.coverage?.unreadablePages).toEqual([]);
    expect(progress.map((copy) => copy.coverage?.processedPages.length)).toEqual([12, 24, 30]);
    expect(book.chargedRuns()).toEqual([
      Array.from({ length: 12 }, (_, n) => n),
      Array.from({ length: 12 }, (_, n) => n + 12),
      Array.from({ length: 6 }, (_, n) => n + 24),
    ]);
    const request = book.standIn.requests.find((entry) => entry.endpoint === 'run')?.body as Record<string, unknown>;
    expect(request).toMatchObject({ mode: 'guide', scope: { label: '全書分段概覽 · 第 1–12 頁', pageStart: 0, pageEnd: 11 } });
    expect(request.glossary).toBeUndefined();
    expect(await book.store.getBookProfile(documentId)).toEqual(profile);
    expect(profile.synopsis.startsWith('第 1–12 頁：')).toBe(true);
    expect(profile.chapters[0].sourceReferences?.[0]).toMatchObject({ pageIndex: 0, excerpt: "Page 1 explains the nephron's filtration." });
  });

  it('adds a table- or figure-only segment to the unreadable pages without a chapter', async () => {
    book = await overviewBook((page) => [pageBlock(page, 0, `Table ${page}`, 'table'), pageBlock(page, 1, 'Figure', 'figure')]);
    const profile = await generateBookOverview(book.options({ pageCount: 14 }));
    expect(profile.chapters).toEqual([]);
    expect(profile.synopsis).toBe('目前沒有可讀文字，請查看原始頁面。');
    expect(profile.coverage?.unreadablePages).toEqual(Array.from({ length: 14 }, (_, n) => n));
    expect(book.chargedRuns()).toEqual([]);
  });

  it('stops before the request when fewer pages remain than a batch spans, keeping earlier segments', async () => {
    book = await overviewBook(proseOf, { monthlyPageAllowance: 17 });
    await expect(generateBookOverview(book.options())).rejects.toThrow(
      '本段概覽需要 12 頁，目前剩餘 5 頁；暫停 AI 整理。已完成的概覽會保存，之後可從未完成頁面繼續。',
    );
    const stored = await book.store.getBookProfile(documentId);
    expect(stored?.coverage?.processedPages).toEqual(Array.from({ length: 12 }, (_, n) => n));
    expect(book.chargedRuns()).toHaveLength(1);
  });

  it.each([
    ['a failed quota', faults.status(500)],
    ['used and remaining beyond the allowance', faults.raw(JSON.stringify({ pages: { allowance: 10, used: 8, remaining: 9 } }))],
    ['a fractional remaining count', faults.raw(JSON.stringify({ pages: { allowance: 10, used: 0, remaining: 9.5 } }))],
  ])('stops when the remaining pages cannot be had: %s', async (_, fault) => {
    book = await overviewBook();
    book.standIn.script({ endpoint: 'quota' }, fault);
    await expect(generateBookOverview(book.options())).rejects.toMatchObject({
      code: 'overview-allowance',
      message: expect.stringContaining('目前剩餘頁數無法取得；'),
    });
    expect(book.chargedRuns()).toEqual([]);
  });

  it.each([
    ['signed in', true, 'overview-allowance'],
    ['signed out', false, 'overview-sign-in'],
  ])('a reader %s (signedIn %s) whose allowance has no answer stops with the same words and the code %s', async (_, signedIn, code) => {
    book = await overviewBook();
    const standIn = book.standIn;
    const options = book.options({
      signedIn,
      makeClient: async () => createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => (signedIn ? 'reader' : undefined), fetcher: standIn.fetch }),
    });
    if (signedIn) standIn.script({ endpoint: 'quota' }, faults.status(500));
    await expect(generateBookOverview(options)).rejects.toMatchObject({ code, message: expect.stringContaining('目前剩餘頁數無法取得；') });
    expect(book.chargedRuns()).toEqual([]);
  });

  it('resumes after a cancel mid-segment without sending any page twice', async () => {
    book = await overviewBook();
    const controller = new AbortController();
    const options = book.options({
      signal: controller.signal,
      readPage: async (page) => {
        if (page === 15) controller.abort();
        return proseOf(page);
      },
    });
    await expect(generateBookOverview(options)).rejects.toMatchObject({ name: 'AbortError' });
    const stored = await book.store.getBookProfile(documentId);
    expect(stored?.coverage?.processedPages).toHaveLength(12);

    book.reads.length = 0;
    const profile = await generateBookOverview(book.options({ previous: stored }));
    expect(book.reads[0]).toBe(12);
    expect(noLabel(profile)).toEqual(['overview:0:11', 'overview:12:23', 'overview:24:29']);
    const sent = book.chargedRuns().flat();
    expect(new Set(sent).size).toBe(sent.length);
    expect(sent).toHaveLength(30);
  });

  it.each([
    { name: 'the next page of its segment is asked for while a page is read', cancelAt: undefined, last: 29 },
    { name: 'nothing is asked for once the run is cancelled', cancelAt: 15, last: 15 },
  ])('$name', async ({ cancelAt, last }) => {
    book = await overviewBook();
    const controller = new AbortController();
    const events: string[] = [];
    const run = generateBookOverview(
      book.options({
        signal: controller.signal,
        readPage: async (page) => {
          events.push(`read ${page}`);
          if (page === cancelAt) controller.abort();
          return proseOf(page);
        },
        readAhead: (page) => events.push(`ahead ${page}`),
      }),
    );
    if (cancelAt === undefined) await run;
    else await expect(run).rejects.toMatchObject({ name: 'AbortError' });
    const expected: string[] = [];
    for (const [first, end] of [[0, 11], [12, 23], [24, 29]]) {
      for (let page = first; page <= Math.min(end, last); page += 1) {
        expected.push(`read ${page}`);
        if (page < end && page < last) expected.push(`ahead ${page + 1}`);
      }
    }
    expect(events).toEqual(expected);
  });

  it('replaces a page-segment profile once chapters are known', async () => {
    book = await overviewBook();
    const previous = await generateBookOverview(book.options({ pageCount: 12 }));
    const sections = [chapterSection('c1', 'Filtration', 0, 5), chapterSection('c2', '', 6, 11)];
    const profile = await generateBookOverview(book.options({ pageCount: 12, previous, sections }));
    expect(noLabel(profile)).toEqual(['chapter:c1', 'chapter:c2']);
    expect(profile.chapters.map((chapter) => chapter.title)).toEqual(['Filtration', '第 7–12 頁']);
  });

  it('reads a book with front and back matter as complete after its chapters', async () => {
    book = await overviewBook();
    const sections = [chapterSection('c1', '1 Filtration', 2, 9), chapterSection('c2', '2 Transport', 10, 20)];
    const profile = await generateBookOverview(book.options({ pageCount: 24, sections }));
    expect(profile.coverage?.processedPages).toEqual(Array.from({ length: 24 }, (_, n) => n));
    expect(profile.coverage?.unreadablePages).toEqual([]);
    expect(book.chargedRuns().flat()).toEqual(Array.from({ length: 19 }, (_, n) => n + 2));
  });

  it('stops when a page gives a block of another page', async () => {
    book = await overviewBook((page) => (page === 3 ? proseOf(4) : proseOf(page)));
    await expect(generateBookOverview(book.options())).rejects.toThrow('來源範圍與這本書不符，已停止概覽。');
    expect(await book.store.getBookProfile(documentId)).toBeUndefined();
  });

  it('takes a stored summary of the same text instead of asking again', async () => {
    book = await overviewBook();
    await generateBookOverview(book.options({ pageCount: 12 }));
    const again = await generateBookOverview(book.options({ pageCount: 12, previous: null }));
    expect(again.chapters).toHaveLength(1);
    expect(book.chargedRuns()).toHaveLength(1);
  });

  it.each([0, 2_001, 2.5, Number.NaN])('refuses a page count of %s', async (pageCount) => {
    book = await overviewBook();
    await expect(generateBookOverview(book.options({ pageCount }))).rejects.toThrow('全書概覽支援 1–2,000 頁的 PDF，較長文件請先分卷。');
    expect(book.standIn.requests).toEqual([]);
  });

  it('starts fresh from a stored profile that fails its schema', async () => {
    book = await overviewBook();
    const broken = { ...freshBookProfile({ documentId, documentHash: contentHash, title: 'T', pageCount: 12, targetLanguage: 'zh-TW' }, new Date().toISOString()) };
    broken.coverage = { ...broken.coverage!, processedPages: [0, 0, 1] };
    const profile = await generateBookOverview(book.options({ pageCount: 12, previous: broken }));
    expect(profile.coverage?.processedPages).toHaveLength(12);
    expect(book.chargedRuns()).toHaveLength(1);
  });
});

describe('overview batches', () => {
  it('cuts a long block into slices and closes a batch before 120,000 characters or 400 slices', () => {
    const long = pageBlock(0, 0, 'a'.repeat(250_000));
    const batches = overviewBatches([long, ...Array.from({ length: 450 }, (_, n) => pageBlock(1, n + 1, 'b'))]);
    expect(batches.map((batch) => batch.length)).toEqual([1, 1, 400, 51]);
    expect(batches[2][0].text.length).toBe(10_000);
    expect(batches.flat().filter((block) => block.blockId === long.blockId).map((block) => block.text.length)).toEqual([
      120_000, 120_000, 10_000,
    ]);
  });
});

describe('verifyOverviewEvidence', () => {
  const block = pageBlock(4, 0, 'The nephron filters\nblood plasma  daily.');
  const outside = '1c7e3d2f-6c20-4b4d-ae3f-00000000ffff';
  type Quote = { excerpt: string; blockId?: string; pageIndex?: number };
  const answer = (quotes: Quote[], status: LearningResponse['verificationStatus'] = 'verified') =>
    learningResponseSchema.parse({
      taskId: crypto.randomUUID(),
      mode: 'guide',
      title: 't',
      summary: 's',
      method: 'source-grounded',
      sections: [
        {
          heading: '過濾',
          body: '腎元過濾血漿。',
          evidence: quotes.map(({ excerpt, blockId = block.blockId, pageIndex = 4 }) => ({ blockId, pageIndex, excerpt })),
        },
      ],
      followUp: 'f',
      verificationStatus: status,
      warnings: [],
    });
  const kept = (excerpt: string) => [{ blockId: block.blockId, pageIndex: 4, excerpt }];

  it.each<[string, LearningResponse, string | undefined, { excerpt: string }[]?]>([
    ['an excerpt differing only in white space', answer([{ excerpt: 'The nephron filters blood plasma daily.' }]), undefined, kept('The nephron filters blood plasma daily.')],
    ['a changed word', answer([{ excerpt: 'The nephron cleans blood plasma daily.' }]), '摘要中的引用無法對應這段原文，請重試或核對原頁。'],
    ['a block outside the batch', answer([{ excerpt: 'The nephron', blockId: outside }]), '摘要中的引用無法對應這段原文，請重試或核對原頁。'],
    ['the block on another page', answer([{ excerpt: 'The nephron', pageIndex: 5 }]), '摘要中的引用無法對應這段原文，請重試或核對原頁。'],
    [
      'a quote of a block outside the batch beside a matching one: the matching one is kept',
      answer([{ excerpt: 'blood plasma', blockId: outside }, { excerpt: 'The nephron' }]),
      undefined,
      kept('The nephron'),
    ],
    [
      'a quote naming the block on another page beside a matching one: the matching one is kept',
      answer([{ excerpt: 'The nephron', pageIndex: 5 }, { excerpt: 'plasma daily' }]),
      undefined,
      kept('plasma daily'),
    ],
    ['a source-only answer', answer([{ excerpt: 'The nephron' }], 'source-only'), '這段尚無可靠摘要，請重試或先查看原文。'],
  ])('%s', (_, response, failure, references) => {
    const verify = () => verifyOverviewEvidence(response, [block], 'overview:0:11', 4, 4);
    if (failure) expect(verify).toThrow(failure);
    else {
      expect(verify()).toMatchObject({ sectionId: 'overview:0:11', title: '第 5–5 頁', summary: '過濾\n腎元過濾血漿。', keyPoints: ['過濾'] });
      expect(verify().sourceReferences).toEqual(references);
    }
  });
});

describe('isResumableBookProfile', () => {
  const book = { documentId, documentHash: contentHash, pageCount: 30, targetLanguage: 'zh-TW' as const };
  const stored = freshBookProfile({ ...book, title: 'T' }, '2026-01-01T00:00:00Z');
  it.each<[string, BookProfile | undefined, boolean]>([
    ['the same book', stored, true],
    ['no profile', undefined, false],
    ['no coverage', { ...stored, coverage: undefined }, false],
    ['another book', { ...stored, documentId: '0b6d2c1e-5b1f-8a3c-9d2e-000000000000' }, false],
    ['changed content', { ...stored, coverage: { ...stored.coverage!, documentHash: otherContentHash } }, false],
    ['another target language', { ...stored, coverage: { ...stored.coverage!, targetLanguage: 'zh-CN' } }, false],
    ['another page count', { ...stored, coverage: { ...stored.coverage!, totalPages: 31 } }, false],
  ])('%s', (_, profile, expected) => {
    expect(isResumableBookProfile(profile, book)).toBe(expected);
  });
});
