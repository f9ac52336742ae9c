// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { FigurePlacement } from './figurePlacement';
import type { PageFigure } from './extractPageFigures';
import { loadFigurePlacements } from './figurePlacements';
import { loadPageFigureImages, type AnalysedDocument } from './pageFigureImages';
import { usePageFigureImages } from './usePageFigureImages';
import { useFigurePlacements } from './useFigurePlacements';

vi.mock('./figurePlacements', () => ({ loadFigurePlacements: vi.fn() }));
vi.mock('./pageFigureImages', () => ({ loadPageFigureImages: vi.fn() }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const pdf = {} as AnalysedDocument;
const documentId = '0b6d2c1e-5b1f-4a3c-9d2e-1f0a2b3c4d5e';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const figure = (pageIndex: number): PageFigure => ({
  figureId: `figure-${pageIndex}-0`,
  pageIndex,
  rect: { x: 0.1, y: 0.1, width: 0.5, height: 0.3 },
  beforeBlockId: null,
  containedBlockIds: [],
  imageDataUrl: 'data:image/jpeg;base64,AAAA',
});

const placement = (pageIndex: number): FigurePlacement => ({
  placement: { figureLabel: 'Figure 1', anchorBlockId: documentId, captionBlockId: null, confidence: 1 },
  figure: figure(pageIndex),
});

let root: Root;

beforeEach(() => {
  root = createRoot(document.createElement('div'));
});

afterEach(() => {
  act(() => root.unmount());
  vi.restoreAllMocks();
});

const hooks = [
  ['useFigurePlacements', useFigurePlacements, vi.mocked(loadFigurePlacements), placement],
  ['usePageFigureImages', usePageFigureImages, vi.mocked(loadPageFigureImages), figure],
] as const;

describe.each(hooks)('%s', (_, useHook, loader, make) => {
  let shown: unknown[];
  function Probe({ pageIndex }: { pageIndex: number }) {
    shown = (useHook as (d: AnalysedDocument, id: string, p: number) => unknown[])(pdf, documentId, pageIndex);
    return null;
  }

  test('starts empty, shows the loaded page and never a page that was left meanwhile', async () => {
    const loads = new Map([1, 2].map((page) => [page, deferred<never>()]));
    (loader as ReturnType<typeof vi.fn>).mockImplementation((_d: unknown, _id: unknown, page: number) => loads.get(page)!.promise);
    await act(async () => root.render(<Probe pageIndex={1} />));
    expect(shown).toEqual([]);
    await act(async () => root.render(<Probe pageIndex={2} />));
    await act(async () => loads.get(1)!.resolve(([make(1)] as unknown) as never));
    expect(shown).toEqual([]);
    await act(async () => loads.get(2)!.resolve(([make(2)] as unknown) as never));
    expect(shown).toEqual([make(2)]);
  });

  test('a failure shows nothing', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    (loader as ReturnType<typeof vi.fn>).mockRejectedValue(new Error('unreadable page'));
    await act(async () => root.render(<Probe pageIndex={3} />));
    expect(shown).toEqual([]);
  });
});
