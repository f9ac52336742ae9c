// The chapter road under the stand-in's scripted faults, with the real page run: what the
// stand-in charged for each page, how the page ends, and how it stands after a restart from the
// checkpoint.
import { describe, expect, it, vi } from 'vitest';
import { faults, type TranslationStandIn } from '../../../tools/stand-in/translationStandIn';
import { deriveDocumentId, type ChapterTarget, type CheckpointPage } from '../../store';
import { buildChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import type { ChapterPageState } from './chapterTranslationRun';
import { flow, openRoadWindow, roadAccount as account, roadIdentity, settle, useChapterRoad } from '../testing/chapterRoad';
import { FIGURE, FIGURE_ONLY, PROSE_PAGE, recognisedScanAnswer, SCANNED } from '../testing/pageRunFixtures';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('chapter road book');

const road = useChapterRoad(documentId);

const stateOf = (page: ChapterPageState | undefined) => ({ status: page?.status, errorCode: page?.errorCode });

const runRequestsFor = (standIn: TranslationStandIn, page: number) =>
  standIn.requests.filter((request) => request.endpoint === 'run' && (request.body as { scope?: { pageStart?: number } }).scope?.pageStart === page).length;

interface FaultRow {
  target: ChapterTarget;
  page: number;
  prepare: (standIn: TranslationStandIn) => void;
  checkpoint?: CheckpointPage[];
  ms: number;
  ends: { status: string; errorCode?: string; charges: number; requests: number };
  /** How the page stands after a restart from the checkpoint, and the charges by then. */
  restarted?: { status: string; errorCode?: string; charges: number };
}

const onePage = (page: number): ChapterTarget => ({ key: `p${page}`, title: 'Chapter 3', pageStart: page, pageEnd: page });
const exhaustedBody = { error: 'page_allowance_exhausted', message: '本月的翻譯額度已用完。' };

describe('the chapter road under scripted faults', () => {
  it.each<[string, FaultRow]>([
    [
      'a failed health check is a transient failure: the page is charged once, stored, and ready after a restart without a request',
      {
        target: onePage(PROSE_PAGE),
        page: PROSE_PAGE,
        prepare: (standIn) => standIn.script({ endpoint: 'health' }, faults.status(503), 1),
        ms: 10_000,
        ends: { status: 'ready', charges: 1, requests: 1 },
        restarted: { status: 'ready', charges: 1 },
      },
    ],
    [
      'a 402 on the captions of a source-only page ends it with the allowance code, also after a restart',
      {
        target: onePage(FIGURE_ONLY),
        page: FIGURE_ONLY,
        prepare: (standIn) => standIn.setPagesUsed(account, 300),
        ms: 10_000,
        ends: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0, requests: 1 },
        restarted: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0 },
      },
    ],
    [
      'a restart in a month whose allowance is used up ends the waiting pages with the allowance code at once',
      {
        target: { key: 'c', title: 'Chapter 3', pageStart: PROSE_PAGE, pageEnd: FIGURE },
        page: FIGURE,
        prepare: (standIn) => {
          standIn.setPagesUsed(account, 300);
          standIn.script({ endpoint: 'run' }, faults.silence());
        },
        checkpoint: [{ pageIndex: PROSE_PAGE, status: 'unavailable', attempts: 1, errorCode: 'page_allowance_exhausted' }],
        ms: 1_000,
        ends: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0, requests: 0 },
      },
    ],
    [
      'a page waiting to retry after the allowance ran out on another page sends no further attempt',
      {
        target: { key: 'c', title: 'Chapter 3', pageStart: PROSE_PAGE, pageEnd: FIGURE },
        page: PROSE_PAGE,
        prepare: (standIn) => {
          standIn.script({ endpoint: 'run', page: PROSE_PAGE }, faults.status(503));
          standIn.script({ endpoint: 'run', page: FIGURE }, faults.status(402, exhaustedBody));
        },
        ms: 10_000,
        ends: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0, requests: 1 },
      },
    ],
    [
      'a failed recognition is retried, never stored as an empty page: the scanned page is charged once, also after a restart',
      {
        target: onePage(SCANNED),
        page: SCANNED,
        prepare: (standIn) => {
          standIn.script({ endpoint: 'ocr' }, faults.status(503), 1);
          standIn.script({ endpoint: 'ocr' }, faults.raw(recognisedScanAnswer()), 1);
        },
        ms: 10_000,
        ends: { status: 'ready', charges: 1, requests: 1 },
        restarted: { status: 'ready', charges: 1 },
      },
    ],
    [
      'a page that becomes ready after a failed turn shows no error code',
      {
        target: onePage(PROSE_PAGE),
        page: PROSE_PAGE,
        prepare: (standIn) => standIn.script({ endpoint: 'run' }, faults.status(503), 3),
        ms: 20_000,
        ends: { status: 'ready', errorCode: undefined, charges: 1, requests: 4 },
      },
    ],
  ])('%s', async (_, row) => {
    const { pdf, services } = road;
    const { standIn } = services;
    row.prepare(standIn);
    if (row.checkpoint) await (await services.store()).putChapterCheckpoint(buildChapterCheckpoint(roadIdentity(documentId, row.target), row.checkpoint));
    const first = await openRoadWindow(services, pdf, documentId, row.target, row.page);
    await flow(row.ms);
    await settle(() => first.page(row.page)?.status === 'running');
    expect(stateOf(first.page(row.page))).toEqual({ status: row.ends.status, errorCode: row.ends.errorCode });
    expect(standIn.chargesPerPage().get(row.page) ?? 0).toBe(row.ends.charges);
    expect(runRequestsFor(standIn, row.page)).toBe(row.ends.requests);
    await first.setup.end();
    if (!row.restarted) return;

    const second = await openRoadWindow(services, pdf, documentId, row.target, row.page);
    await flow(row.ms);
    await settle(() => second.page(row.page)?.status === 'running');
    expect(stateOf(second.page(row.page))).toEqual({ status: row.restarted.status, errorCode: row.restarted.errorCode });
    expect(standIn.chargesPerPage().get(row.page) ?? 0).toBe(row.restarted.charges);
    await second.setup.end();
  });
});
