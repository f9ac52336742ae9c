// Pages built to break a reader, read through the page run and the reflowed page: each gives a
// clear result (its paragraphs, or the source with its notice) and the reflowed page places
// whatever the run translates.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useAnalysisServices } from '../../pdf/testing/analysisServices';
import type { AnalysedDocument } from '../../pdf';
import { deriveDocumentId, type LearningResponse } from '../../store';
import { clearPageBlockCache, expandPage } from '../../translation';
import { loadReflowPage, type ReflowPageContent } from './loadReflowPage';
import { mapTranslationToBlocks } from './mapTranslationToBlocks';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('hostile pages');

beforeEach(() => {
  useAnalysisServices();
  clearPageBlockCache();
});
afterEach(() => vi.unstubAllGlobals());

const item = (str: string, x: number, y: number, size = 10, extra: object = {}) => ({
  str,
  dir: 'ltr',
  transform: [size, 0, 0, size, x, y],
  width: str.length * size * 0.5,
  height: size,
  ...extra,
});

interface HostilePage {
  width: number;
  height: number;
  items: object[];
  styles?: Record<string, { fontFamily: string }>;
}

/** A book of one page that draws nothing but its text. */
function bookOf({ width, height, items, styles }: HostilePage): AnalysedDocument & { numPages: number } {
  const page = {
    getViewport: ({ scale }: { scale: number }) => ({
      width: width * scale,
      height: height * scale,
      transform: [scale, 0, 0, -scale, 0, height * scale],
    }),
    getTextContent: async () => ({ items, ...(styles ? { styles } : {}) }),
    getOperatorList: async () => ({ fnArray: [], argsArray: [] }),
  };
  return { numPages: 1, getPage: async () => page } as unknown as AnalysedDocument & { numPages: number };
}

const body = [
  'The body of the page is a short paragraph set above a note that runs on for far longer',
  'than the page has room for, as a reader meets it in a book of essays whose author says',
  'more at the foot of the page than in its text, and the note is still read as the page',
  'ends, past its bottom edge, which is where this paragraph of the body ends as well.',
];
const note = 'and the note goes on about the sources of the claim and where they may be read';

interface Case {
  name: string;
  page: () => HostilePage;
  /** The run's answer: translated paragraphs, or the source kept with its notice. */
  outcome: 'translated' | 'source-only';
  /** Whether the reflowed page has blocks to show, or says it has no text. */
  reflowed: 'blocks' | 'no text';
}

const pages: Case[] = [
  {
    name: 'a page of 5,000 one-character columns',
    page: () => ({
      width: 60_100,
      height: 842,
      items: Array.from({ length: 5_000 }, (_, i) => item(String.fromCharCode(97 + (i % 26)), 50 + i * 12, 700)),
    }),
    outcome: 'source-only',
    reflowed: 'blocks',
  },
  {
    name: 'a listing of 50,000 lines',
    page: () => {
      const height = 50_000 * 12 + 100;
      return {
        width: 595,
        height,
        items: Array.from({ length: 50_000 }, (_, i) => item(`x${i} = ${i % 7}`, 40 + (i % 4) * 6, height - 50 - i * 12, 10, { fontName: 'mono' })),
        styles: { mono: { fontFamily: 'monospace' } },
      };
    },
    outcome: 'source-only',
    reflowed: 'blocks',
  },
  {
    name: 'a footnote longer than its page',
    page: () => ({
      width: 595,
      height: 842,
      items: [
        ...Array.from({ length: 4 }, (_, i) => item(body[i], 60, 800 - i * 12)),
        item('1', 60, 740, 5),
        ...Array.from({ length: 150 }, (_, i) => item(`${note} ${i}`, 64, 736 - i * 8, 7)),
      ],
    }),
    outcome: 'translated',
    reflowed: 'blocks',
  },
  {
    name: 'a page whose every line is a running head',
    page: () => ({
      width: 595,
      height: 842,
      items: Array.from({ length: 40 }, (_, i) => item('CHAPTER ONE · THE HEART', 200, i < 20 ? 838 - i * 2 : 2 + (i - 20) * 2, 2)),
    }),
    // No paragraph is left: the page is kept as it is drawn, as a page without text would be.
    outcome: 'source-only',
    reflowed: 'no text',
  },
];

async function reflowed(document: AnalysedDocument): Promise<Pick<ReflowPageContent, 'blocks' | 'continued'>> {
  let shown: Pick<ReflowPageContent, 'blocks' | 'continued'> | undefined;
  await loadReflowPage(document, documentId, 0, {
    onBlocks: (content) => (shown = content),
    onFigures: () => undefined,
    onPageBreaks: (content) => (shown = content),
  });
  return shown!;
}

describe('pages that break reading, through the page run and the reflowed page', () => {
  test.each(pages)('$name', async ({ page, outcome, reflowed: expected }) => {
    const document = bookOf(page());
    const run = expandPage({ document, documentId, pageIndex: 0, label: '第 1 頁', store: null }, 'translate').catch((error: Error) => error);
    const [result, shown] = await Promise.all([run, reflowed(document)]);
    expect(result).not.toBeInstanceOf(Error);
    const response = result as LearningResponse;
    expect(response.verificationStatus === 'source-only' ? 'source-only' : 'translated').toBe(outcome);
    expect(response.sections.length).toBeGreaterThan(0);
    if (outcome === 'source-only') expect(response.summary).toMatch(/保留原文呈現。$/u);
    expect(shown.blocks.length > 0 ? 'blocks' : 'no text').toBe(expected);
    if (outcome === 'translated') expect(mapTranslationToBlocks(response, shown.blocks).unplaced).toEqual([]);
  });
});
