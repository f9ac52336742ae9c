import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { learningResult, type LearningRunInput } from '../../../tools/stand-in/translationAnswers';
import { faults } from '../../../tools/stand-in/translationStandIn';
import { AgentApiError, createAgentClient, createServiceSession } from '../../api';
import {
  setCanvasFactory,
  loadFigurePlacements,
  loadPageFigureImages,
  pageParagraphs,
  assignFiguresToSections,
  figureCaptionTranslation,
  type LocalPdf,
} from '../../pdf';
import { putRawRecord, useAnalysisServices } from '../../pdf/testing/analysisServices';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { deriveDocumentId, learningCacheKey, type GlossaryTerm, type LearningResponseSection } from '../../store';
import { contentHash, sha256Hex } from '../../store/testing/testFixtures';
import { buildChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import { loadStoredSettings } from '../../app';
import { analysePage, expandPage, type PageRunOptions } from './expandPage';
import { clearPageBlockCache } from './pageBlocks';
import { sourceOnlyNotice, sourceOnlyReason } from './sourceOnly';
import {
  analysisPdfPages,
  FIGURE,
  FIGURE_ONLY,
  figureAtTopPdf,
  LAST_PROSE,
  PROSE_PAGE,
  recognisedScanAnswer,
  REFERENCES,
  RUN_ON_BELOW_FIGURE,
  SCANNED,
  TERMS,
} from '../testing/pageRunFixtures';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('page run book');
let pdf: LocalPdf;
let services: ReturnType<typeof useAnalysisServices>;

const requestsTo = (endpoint: string) => services.standIn.requests.filter((request) => request.endpoint === endpoint);

beforeAll(async () => {
  pdf = await openPdfBytes(await analysisPdfPages());
});
afterAll(() => pdf.close());

beforeEach(() => {
  services = useAnalysisServices();
  clearPageBlockCache();
  setCanvasFactory(nodeCanvasFactory);
});
afterEach(() => {
  setCanvasFactory();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function run(pageIndex: number, extra: Partial<PageRunOptions> = {}) {
  const sections: LearningResponseSection[] = [];
  const keys: string[] = [];
  const response = expandPage(
    {
      document: pdf.document,
      documentId,
      pageIndex,
      label: `Chapter 3（第 ${pageIndex + 1} 頁）`,
      onSection: (section) => sections.push(section),
      onResultKey: (key) => keys.push(key),
      ...extra,
    },
    'translate',
  );
  return { response, sections, keys };
}

async function storedResults(): Promise<number> {
  // Pruning to nothing counts what was stored (the test's last look at the store).
  return (await services.store()).pruneResults(documentId, 0);
}

const recognisedScan = () => faults.raw(recognisedScanAnswer());

describe('expandPage', () => {
  test('translates a page end to end; the second run sends no request and reports the same key', async () => {
    const first = run(PROSE_PAGE);
    const response = await first.response;
    expect(response.verificationStatus).toBe('verified');
    expect(first.sections).toEqual(response.sections);
    expect(first.keys).toHaveLength(1);
    const [request] = requestsTo('run');
    expect(request.body).toMatchObject({
      mode: 'translate',
      scope: { kind: 'section', documentId, label: 'Chapter 3（第 1 頁）', pageStart: PROSE_PAGE, pageEnd: PROSE_PAGE, anchorIds: [] },
      targetLanguage: 'zh-TW',
    });
    const blocks = (request.body as { blocks: { pageIndex: number; text: string }[] }).blocks;
    expect(blocks.every((block) => block.pageIndex === PROSE_PAGE)).toBe(true);
    // The paragraph that runs over the page break is translated whole with this page.
    expect(blocks.at(-1)?.text).toMatch(/treatment that the patient needs .* of the chest\.$/);

    const stored = await (await services.store()).getResult(first.keys[0]);
    expect(stored).toMatchObject({ documentId, provider: 'stand-in', model: 'stand-in-translator', promptVersion: 'stand-in-1' });

    const second = run(PROSE_PAGE);
    expect(await second.response).toEqual(response);
    expect(second.keys).toEqual(first.keys);
    expect(second.sections).toEqual([]);
    expect(requestsTo('run')).toHaveLength(1);
  });

  test('the next page does not repeat the paragraph that began on the page before', async () => {
    await run(FIGURE).response;
    const texts = (requestsTo('run')[0].body as { blocks: { text: string }[] }).blocks.map((block) => block.text);
    expect(texts.some((text) => text.startsWith('ment that the patient'))).toBe(false);
  });

  test('a cancelled run writes nothing and hands on no section after the cancellation', async () => {
    const hold = services.standIn.hold({ endpoint: 'run', afterSections: 1 });
    const controller = new AbortController();
    const { response, sections, keys } = run(PROSE_PAGE, { signal: controller.signal });
    const outcome = response.catch((error: unknown) => error);
    await hold.reached;
    await vi.waitFor(() => expect(sections).toHaveLength(1));
    controller.abort();
    hold.release();
    expect(await outcome).toMatchObject({ name: 'AbortError', message: 'The operation was aborted.' });
    expect(sections).toHaveLength(1);
    expect(keys).toEqual([]);
    expect(await storedResults()).toBe(0);
  });

  test('a references page is kept in its language with its notice and stored under the fallbacks', async () => {
    const { response, keys } = run(REFERENCES);
    const page = await response;
    expect(page).toMatchObject({ summary: '參考文獻，保留原文呈現。', verificationStatus: 'source-only' });
    expect(sourceOnlyReason(page.warnings)).toBe('references');
    expect(keys).toHaveLength(1);
    const runs = requestsTo('run').length;
    expect(await run(REFERENCES).response).toEqual(page);
    expect(requestsTo('run')).toHaveLength(runs);
  });

  test('a scanned page read first as a neighbour is recognised when it becomes the run’s page, then translated', async () => {
    await run(LAST_PROSE).response;
    expect(requestsTo('ocr')).toEqual([]);
    services.standIn.script({ endpoint: 'ocr' }, recognisedScan());
    const response = await run(SCANNED).response;
    const endpoints = services.standIn.requests.map((request) => request.endpoint).filter((e) => e === 'ocr' || e === 'run');
    expect(endpoints).toEqual(['run', 'ocr', 'run']);
    expect(response.sections[0].body).toContain('Recognised line 0');
  });

  test('a failed recognition fails the run, is never stored as an empty page, and the next run recognises again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    services.standIn.script({ endpoint: 'ocr' }, faults.status(503), 1);
    services.standIn.script({ endpoint: 'ocr' }, recognisedScan(), 1);
    const first = run(SCANNED);
    await expect(first.response).rejects.toMatchObject({ name: 'AgentApiError', status: 503 });
    expect(first.keys).toEqual([]);
    expect(await storedResults()).toBe(0);
    const second = run(SCANNED);
    expect((await second.response).sections[0].body).toContain('Recognised line 0');
    expect(second.keys).toHaveLength(1);
    expect(requestsTo('ocr')).toHaveLength(2);
  });

  test('glossary terms with pattern characters travel with the request; "Cell" does not occur in "cellular"', async () => {
    const terms: GlossaryTerm[] = TERMS.map(([sourceTerm, targetTerm], n) => ({
      termId: `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`,
      documentId,
      sourceTerm,
      targetTerm,
      sourceBlockIds: [],
      createdAt: '2026-01-01T00:00:00Z',
    }));
    await (await services.store()).putGlossary({ documentId, terms, updatedAt: '2026-01-01T00:00:00Z' });
    await run(PROSE_PAGE).response;
    const glossary = (requestsTo('run')[0].body as { glossary: Record<string, string> }).glossary;
    expect(glossary['C++']).toBe('C++語言');
    expect(glossary).not.toHaveProperty('Cell');
    expect(Object.keys(glossary)).toHaveLength(11);
  });

  test('a hostile answer is refused before anything is stored', async () => {
    services.standIn.script(
      { endpoint: 'run' },
      faults.stream({
        events: (events) =>
          events.map((event) => (event.type === 'section' ? { ...event, evidence: [{ blockId: '<script>', pageIndex: -1 }] } : event)),
      }),
    );
    const { response, sections } = run(PROSE_PAGE);
    await expect(response).rejects.toBeInstanceOf(AgentApiError);
    expect(sections).toEqual([]);
    expect(await storedResults()).toBe(0);
  });

  const onNextPage = <E extends { pageIndex: number }>(evidence: E) => ({ ...evidence, pageIndex: evidence.pageIndex + 1 });
  test.each<[string, () => Partial<PageRunOptions>]>([
    [
      'streamed',
      () => {
        services.standIn.script(
          { endpoint: 'run' },
          faults.stream({
            events: (events) =>
              events.map((event) =>
                event.type === 'section' && Array.isArray(event.evidence) ? { ...event, evidence: event.evidence.map(onNextPage) } : event,
              ),
          }),
          1,
        );
        return {};
      },
    ],
    [
      'in one piece',
      () => ({
        onSection: undefined,
        service: createServiceSession(async () => {
          const client = await createAgentClient();
          return {
            ...client,
            runLearning: async (request, options) => {
              const result = await client.runLearning(request, options);
              const sections = result.response.sections.map((section) => ({ ...section, evidence: section.evidence.map(onNextPage) }));
              return { ...result, response: { ...result.response, sections } };
            },
          };
        }),
      }),
    ],
  ])('an answer (%s) whose sections cite another page is refused before anything is shown or stored', async (_, prepare) => {
    const { response, sections, keys } = run(PROSE_PAGE, prepare());
    await expect(response).rejects.toMatchObject({ name: 'AgentApiError', status: 502 });
    expect(sections).toEqual([]);
    expect(keys).toEqual([]);
    expect(await storedResults()).toBe(0);
  });

  test.each([
    ['an out-of-date contract: the result is stored under the version the service then names', 1],
    ['a service whose contract always names another version than its results', undefined],
  ])('a result of another version than the contract, from %s, is found by the next run without a request', async (_, times) => {
    services.standIn.script({ endpoint: 'health' }, faults.raw('{"promptVersion":"stand-in-0","model":"stand-in-translator"}'), times);
    const service = createServiceSession();
    const first = run(PROSE_PAGE, { service });
    await first.response;
    const second = run(PROSE_PAGE, { service });
    await second.response;
    expect(second.keys).toEqual(first.keys);
    expect(requestsTo('run')).toHaveLength(1);
    expect(requestsTo('health')).toHaveLength(2);
  });

  test('an answer that needs review is shown but not stored; the next run asks again', async () => {
    await run(PROSE_PAGE, { onSection: undefined }).response;
    const valid = requestsTo('run')[0];
    expect(valid).toBeDefined();
    const store = await services.store();
    expect(await store.pruneResults(documentId, 0)).toBe(1);

    const answer = learningResult(valid.body as LearningRunInput);
    const needsReview = { ...answer, response: { ...answer.response, verificationStatus: 'needs-review' } };
    services.standIn.script({ endpoint: 'run' }, faults.raw(JSON.stringify(needsReview)), 1);
    const { response, keys } = run(PROSE_PAGE, { onSection: undefined });
    expect((await response).verificationStatus).toBe('needs-review');
    expect(keys).toEqual([]);
    await run(PROSE_PAGE, { onSection: undefined }).response;
    expect(requestsTo('run')).toHaveLength(3);
  });

  test('a stored result of another book under the same key is ignored and replaced', async () => {
    const firstRun = run(PROSE_PAGE);
    const first = await firstRun.response;
    const [key] = firstRun.keys;
    const store = await services.store();
    await putRawRecord('results', { ...(await store.getResult(key)), documentId: deriveDocumentId('another book') });
    const again = run(PROSE_PAGE);
    expect((await again.response).taskId).not.toBe(first.taskId);
    expect(again.keys).toEqual([key]);
    expect((await store.getResult(key))?.documentId).toBe(documentId);
  });

  test.each([
    ['without sections', (response: object) => ({ ...response, sections: [] })],
    ['with a section that cites no evidence', (response: { sections: object[] }) => ({ ...response, sections: [{ ...response.sections[0], evidence: [] }] })],
    ['that is not a response at all', () => '<img src=x onerror=alert(1)>'],
  ])('a stored result %s is not trusted: the page is asked for again and the record replaced', async (_case, spoil) => {
    const firstRun = run(PROSE_PAGE);
    const first = await firstRun.response;
    const [key] = firstRun.keys;
    const store = await services.store();
    const stored = await store.getResult(key);
    await putRawRecord('results', { ...stored, response: spoil(stored!.response as never) });
    const again = run(PROSE_PAGE);
    const response = await again.response;
    expect(response.taskId).not.toBe(first.taskId);
    expect(requestsTo('run')).toHaveLength(2);
    expect(again.keys).toEqual([key]);
    expect((await store.getResult(key))?.response).toEqual(response);
  });

  test('a stored result prunes the book to its 500 most recently used, sparing results a checkpoint names; a cache hit refreshes its use', async () => {
    const store = await services.store();
    const named = sha256Hex('result of a translated chapter page');
    await store.putChapterCheckpoint(
      buildChapterCheckpoint({ documentId, documentHash: contentHash, targetKey: 's1', requestVersion: sha256Hex('v'), pageStart: 0, pageEnd: 5 }, [
        { pageIndex: 2, status: 'ready', attempts: 1, resultKey: named },
        { pageIndex: 3, status: 'unavailable', attempts: 1, resultKey: sha256Hex('not ready') },
      ]),
    );
    const prune = vi.spyOn(store, 'pruneResults');
    const first = run(PROSE_PAGE);
    await first.response;
    await vi.waitFor(() => expect(prune).toHaveBeenCalledWith(documentId, 500, new Set([named])));
    const [key] = first.keys;
    const stored = (await store.getResult(key))!;
    await putRawRecord('results', { ...stored, lastUsedAt: '2020-01-01T00:00:00.000Z' });
    await run(PROSE_PAGE).response;
    await vi.waitFor(async () => expect((await store.getResult(key))?.lastUsedAt).not.toBe('2020-01-01T00:00:00.000Z'));
    expect(prune).toHaveBeenCalledTimes(1);
  });

  test('without a store nothing is looked up or written, and the run still answers', async () => {
    const { response, keys } = run(PROSE_PAGE, { store: null });
    expect((await response).sections.length).toBeGreaterThan(0);
    expect(keys).toEqual([]);
  });

  test('a page outside the book is refused', async () => {
    await expect(run(99).response).rejects.toBeInstanceOf(RangeError);
  });

  test('the cache key is the content key of the translated blocks', async () => {
    const { keys, response } = run(PROSE_PAGE);
    await response;
    const body = requestsTo('run')[0].body as { blocks: { text: string }[] };
    expect(keys[0]).toBe(
      learningCacheKey({
        blocks: body.blocks,
        mode: 'translate',
        scopeLabel: 'Chapter 3（第 1 頁）',
        modelId: 'stand-in-translator',
        promptVersion: 'stand-in-1',
        targetLanguage: 'zh-TW',
        domain: 'general',
      }),
    );
  });
});

describe('evidence and figures line up', () => {
  test('evidence and the caption translation name the blocks that figure placement and the reading views use', async () => {
    const response = await run(FIGURE).response;
    const page = await pdf.document.getPage(FIGURE + 1);
    const viewIds = new Set((await pageParagraphs(page, documentId, FIGURE)).map((block) => block.blockId));
    const evidenceIds = response.sections.flatMap((section) => section.evidence.map((evidence) => evidence.blockId));
    expect(evidenceIds.length).toBeGreaterThan(0);
    expect(evidenceIds.filter((id) => !viewIds.has(id))).toEqual([]);

    const [figure] = await loadPageFigureImages(pdf.document, documentId, FIGURE);
    expect(figure.captionBlockId).toBeDefined();
    expect(response.captionTranslations.map((caption) => caption.blockId)).toContain(figure.captionBlockId);
    expect(figureCaptionTranslation(figure, response.captionTranslations)).toEqual({
      text: expect.stringContaining('Figure 1. Monthly admissions by ward'),
      translated: true,
    });

    const placements = await loadFigurePlacements(pdf.document, documentId, FIGURE);
    expect(placements).toHaveLength(1);
    expect(evidenceIds).toContain(placements[0].placement.anchorBlockId);
    const sections = response.sections.map((section) => ({
      body: section.body,
      evidenceBlockIds: section.evidence.map((evidence) => evidence.blockId),
    }));
    expect([...assignFiguresToSections(sections, [figure], placements).values()].flat()).toEqual([figure]);
  });
});

describe('source-only pages', () => {
  test('a page that is only a figure keeps its source and takes the model’s caption translation', async () => {
    const { response, keys } = run(FIGURE_ONLY);
    const page = await response;
    expect(page).toMatchObject({ verificationStatus: 'source-only', summary: sourceOnlyNotice(sourceOnlyReason(page.warnings)) });
    expect(page.warnings.filter((warning) => warning.startsWith('source-reason:'))).toHaveLength(1);
    expect(page.captionTranslations.map((caption) => caption.translation)).toEqual([
      expect.stringContaining('Figure 2. Admissions by season'),
    ]);
    const [request] = requestsTo('run');
    expect((request.body as { blocks: { text: string }[] }).blocks.map((block) => block.text)).toEqual([
      'Figure 2. Admissions by season',
    ]);
    expect(await (await services.store()).getResult(keys[0])).toMatchObject({ provider: 'stand-in', model: 'stand-in-translator' });
  });

  test.each([
    ['a transient failure', faults.status(503), { status: 503 }],
    ['a refusal', faults.status(422), { status: 422 }],
    ['the allowance', faults.status(402, { error: 'page_allowance_exhausted', message: '額度已用完。' }), { code: 'page_allowance_exhausted' }],
  ])('%s of the caption translation reaches the caller and nothing is stored', async (_, fault, expected) => {
    services.standIn.script({ endpoint: 'run' }, fault, 1);
    const { response, keys } = run(FIGURE_ONLY);
    await expect(response).rejects.toMatchObject({ name: 'AgentApiError', ...expected });
    expect(keys).toEqual([]);
    expect(await storedResults()).toBe(0);
  });

  test.each([
    ['a failure status', faults.status(503)],
    ['an answer that fails its schema', faults.raw('{"promptVersion":"","model":"m"}')],
  ])('without a service contract (%s) a page with nothing to ask is stored under the fallbacks; a charged request is not sent', async (_, fault) => {
    services.standIn.script({ endpoint: 'health' }, fault);
    const first = run(REFERENCES, { onSection: undefined });
    await first.response;
    expect(first.keys).toHaveLength(1);
    await expect(run(PROSE_PAGE).response).rejects.toMatchObject({ name: 'AgentApiError', status: undefined });
    await expect(run(FIGURE_ONLY).response).rejects.toMatchObject({ name: 'AgentApiError', status: undefined });
    expect(requestsTo('run')).toEqual([]);
  });
});

describe('neighbour pages', () => {
  function counting() {
    const read = new Set<number>();
    const document = {
      numPages: pdf.document.numPages,
      getPage: (pageNumber: number) => {
        read.add(pageNumber - 1);
        return pdf.document.getPage(pageNumber);
      },
    };
    return { read, document };
  }

  test.each([
    ['the first page of a window', PROSE_PAGE, {}, [0, 1]],
    // The page before the page before is read too: it tells which lines of a listing running on
    // over two page breaks the page before reads.
    ['a page inside a window', REFERENCES, {}, [0, 1, 2, 3]],
    ['the last page of the book', FIGURE_ONLY, {}, [3, 4, 5]],
    ['a window of one page', FIGURE, { pageStart: FIGURE, pageEnd: FIGURE }, [1]],
    ['a window that ends at the page', REFERENCES, { pageStart: 0, pageEnd: REFERENCES }, [0, 1, 2]],
    ['a window that starts at the page before', REFERENCES, { pageStart: REFERENCES - 1 }, [1, 2, 3]],
  ])('%s reads only the pages inside it', async (_name, pageIndex, window, pages) => {
    const { read, document } = counting();
    await run(pageIndex, { document, ...window }).response;
    expect([...read].sort()).toEqual(pages);
  });
});

describe('figures of the page and of its neighbours', () => {
  test('are asked for together, not the neighbours only once the page\'s own are in', async () => {
    const asked: number[] = [];
    let release = () => {};
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    // Each page is one object for every reader, as pdf.js's are; the page's own operator list is
    // held back until the test lets it go.
    const pages = new Map<number, Promise<object>>();
    const document = {
      numPages: pdf.document.numPages,
      getPage(pageNumber: number) {
        const known = pages.get(pageNumber);
        if (known) return known;
        const page = pdf.document.getPage(pageNumber).then(
          (proxy) =>
            new Proxy(proxy, {
              get(target, key) {
                if (key !== 'getOperatorList') {
                  const value = Reflect.get(target, key, target);
                  return typeof value === 'function' ? value.bind(target) : value;
                }
                return () => {
                  asked.push(pageNumber - 1);
                  return pageNumber - 1 === PROSE_PAGE ? held.then(() => target.getOperatorList()) : target.getOperatorList();
                };
              },
            }),
        );
        pages.set(pageNumber, page);
        return page;
      },
    } as unknown as PageRunOptions['document'];
    const reading = analysePage({ document, documentId, pageIndex: PROSE_PAGE, label: '' }, loadStoredSettings());
    try {
      await vi.waitFor(() => expect(asked).toEqual([PROSE_PAGE, PROSE_PAGE + 1]));
    } finally {
      release();
    }
    await expect(reading).resolves.toMatchObject({ hasFigure: false });
  });
});

describe('a paragraph running on below a figure at the next page\'s top', () => {
  test('is translated by one of the two pages, whichever is read first', async () => {
    const book = await openPdfBytes(await figureAtTopPdf());
    try {
      const read = (pageIndex: number) =>
        analysePage({ document: book.document, documentId: deriveDocumentId('figure at top'), pageIndex, label: '' }, loadStoredSettings());
      const pages = [await read(1), await read(0)].reverse();
      expect(pages[1].hasFigure).toBe(true);
      const holding = pages.map((page) => page.paragraphs.filter((paragraph) => paragraph.text.includes('clinician who listens')).length);
      expect(holding).toEqual([1, 0]);
      expect(pages[0].paragraphs.at(-1)!.text).toContain(`aorta, and the ${RUN_ON_BELOW_FIGURE.slice(0, 20)}`);
    } finally {
      await book.close();
    }
  });
});
