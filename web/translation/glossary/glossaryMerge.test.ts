import { IDBFactory } from 'fake-indexeddb';
import { expect, test, vi } from 'vitest';
import { currentReaderStore, openReaderStoreForUser, ReaderStore, resetReaderStore, setCurrentUserProvider, type GlossaryTerm } from '../../store';
import { chainStoreWrite } from '../checkpoints/storeWriteChains';
import { glossaryAfterResponses, loadShownGlossary, mergeIntoBookGlossary } from './glossaryMerge';

const documentId = '5d1c8a4e-2f3b-4c5d-8e6f-7a8b9c0d1e2f';
const blockId = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d';

test('adds the service’s additions, then the harvested terms, each source term once; nothing new gives nothing', () => {
  const responses = [
    {
      glossaryAdditions: [{ term: 'Hypertension', rendering: '高血壓' }],
      sections: [
        {
          heading: '一',
          body: '與高血壓（Hypertension）及腎小球過濾率（Glomerular filtration rate）有關。',
          evidence: [{ blockId, pageIndex: 0, excerpt: 'x' }],
        },
      ],
    },
  ];
  const terms = glossaryAfterResponses(documentId, responses, [])!;
  expect(terms.map((term) => [term.sourceTerm, term.targetTerm, term.sourceBlockIds])).toEqual([
    ['Hypertension', '高血壓', []],
    ['Glomerular filtration rate', '腎小球過濾率', [blockId]],
  ]);
  expect(glossaryAfterResponses(documentId, responses, terms)).toBeUndefined();
});

const addition = (term: string, rendering: string) => ({ glossaryAdditions: [{ term, rendering }], sections: [] });

test('pages merged at the same moment all end up in the stored glossary, each merge re-reading the stored terms', async () => {
  const store = await ReaderStore.open(new IDBFactory());
  try {
    await Promise.all([
      mergeIntoBookGlossary(store, documentId, [addition('Kidney', '腎臟')]),
      mergeIntoBookGlossary(store, documentId, [addition('Liver', '肝臟')]),
      mergeIntoBookGlossary(store, documentId, [addition('Kidney', '腎')]),
    ]);
    expect((await store.getGlossary(documentId))?.terms.map((term) => [term.sourceTerm, term.targetTerm])).toEqual([
      ['Kidney', '腎臟'],
      ['Liver', '肝臟'],
    ]);
    expect(await mergeIntoBookGlossary(store, documentId, [addition('Liver', '肝')])).toBeUndefined();
  } finally {
    store.close();
  }
});

test('a failed write is logged and not raised; only plausible stored terms are shown', async () => {
  const store = await ReaderStore.open(new IDBFactory());
  try {
    const term = (sourceTerm: string, targetTerm: string, n: number): GlossaryTerm => ({
      termId: `00000000-0000-4000-8000-00000000000${n}`,
      documentId,
      sourceTerm,
      targetTerm,
      sourceBlockIds: [],
      createdAt: '2026-01-01T00:00:00Z',
    });
    await store.putGlossary({ documentId, terms: [term('Kidney', '腎臟', 1), term('kidney', '腎臟', 2), term('Liver', '是肝臟', 3)], updatedAt: '2026-01-01T00:00:00Z' });
    expect((await loadShownGlossary(store, documentId)).map((t) => t.sourceTerm)).toEqual(['Kidney']);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const failing = { getGlossary: store.getGlossary.bind(store), putGlossary: () => Promise.reject(new Error('full')) };
    await expect(mergeIntoBookGlossary(failing, documentId, [addition('Spleen', '脾臟')])).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  } finally {
    store.close();
  }
});

test("a merge waiting for its turn when the account changes still reaches the store of the account it was made under", async () => {
  const factory = new IDBFactory();
  vi.stubGlobal('indexedDB', factory);
  setCurrentUserProvider(async () => ({ id: 'reader-a' }));
  try {
    const store = (await currentReaderStore())!;
    let release!: () => void;
    void mergeIntoBookGlossary(store, documentId, [addition('Kidney', '腎臟')]);
    const earlier = chainStoreWrite(store, `glossary:${documentId}`, () => new Promise<void>((resolve) => (release = resolve)));
    const waiting = mergeIntoBookGlossary(store, documentId, [addition('Liver', '肝臟')]);
    setCurrentUserProvider(async () => ({ id: 'reader-b' }));
    resetReaderStore();
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    release();
    await earlier;
    expect((await waiting)?.map((term) => term.sourceTerm)).toEqual(['Kidney', 'Liver']);
    const reopened = await openReaderStoreForUser('reader-a', factory);
    expect((await reopened.getGlossary(documentId))?.terms).toHaveLength(2);
    reopened.close();
  } finally {
    resetReaderStore();
    setCurrentUserProvider();
    vi.unstubAllGlobals();
  }
});
