// A small made-up book for the overview's tests: prose pages, table-only pages and blank pages,
// read through the in-process stand-in translation service and a fresh fake-indexeddb store.
import { IDBFactory } from 'fake-indexeddb';
import { createAgentApiClient } from '../../../api/testing/agentFixtures';
import { createTranslationStandIn, type TranslationStandInOptions } from '../../../../tools/stand-in/translationStandIn';
import { ReaderStore, type ContentBlock, type ContentBlockKind, type DocumentSection } from '../../../store';
import { contentHash, documentId } from '../../../store/testing/testFixtures';
import type { GenerateBookOverviewOptions } from '../generateBookOverview';

export function pageBlockId(page: number, n: number): string {
  return `1c7e3d2f-6c20-4b4d-ae3f-${(page * 100 + n).toString(16).padStart(12, '0')}`;
}

export function pageBlock(page: number, n: number, text: string, kind: ContentBlockKind = 'paragraph'): ContentBlock {
  return {
    blockId: pageBlockId(page, n),
    documentId,
    pageIndex: page,
    kind,
    source: 'pdf-text-layer',
    text,
    rect: { x: 0.1, y: 0.1 + n * 0.05, width: 0.8, height: 0.04 },
    readingOrder: n,
    confidence: 1,
  };
}

export function proseOf(page: number): ContentBlock[] {
  return [pageBlock(page, 0, `Page ${page + 1} explains the nephron's filtration.`), pageBlock(page, 1, `Reabsorption on page ${page + 1}.`)];
}

export function chapterSection(sectionId: string, title: string, pageStart: number, pageEnd: number): DocumentSection {
  return { sectionId, documentId, title, depth: 0, pageStart, pageEnd, source: 'pdf-outline' };
}

export interface OverviewBook {
  store: ReaderStore;
  standIn: ReturnType<typeof createTranslationStandIn>;
  /** The pages read so far, in order. */
  reads: number[];
  options(overrides?: Partial<GenerateBookOverviewOptions>): GenerateBookOverviewOptions;
  /** The pages each learning run was charged for, in order. */
  chargedRuns(): number[][];
}

export async function overviewBook(
  pages: (page: number) => ContentBlock[] = proseOf,
  standInOptions: TranslationStandInOptions = {},
): Promise<OverviewBook> {
  const store = await ReaderStore.open(new IDBFactory());
  const standIn = createTranslationStandIn({ monthlyPageAllowance: 5_000, ...standInOptions });
  const reads: number[] = [];
  return {
    store,
    standIn,
    reads,
    options: (overrides = {}) => ({
      documentId,
      documentHash: contentHash,
      title: 'Renal Physiology',
      pageCount: 30,
      targetLanguage: 'zh-TW',
      domain: 'medical',
      store,
      sections: [],
      readPage: async (page) => {
        reads.push(page);
        return pages(page);
      },
      makeClient: async () =>
        createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'reader', fetcher: standIn.fetch }),
      ...overrides,
    }),
    chargedRuns: () => standIn.requests.filter((request) => request.endpoint === 'run').map((request) => request.chargedPages),
  };
}
