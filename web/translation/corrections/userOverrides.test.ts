import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { hashText, ReaderStore, type GlossaryTerm, type LearningResponse, type UserOverride } from '../../store';
import { requestGlossaryForBlocks, type GlossaryStore } from '../glossary/requestGlossary';
import {
  applyGlossaryOverrides,
  glossaryOverrideTarget,
  passageOverrideRecord,
  termOverrideRecord,
  translationOverrideState,
  translationOverrideTarget,
} from './userOverrides';

const documentId = '5d1c8a4e-2f3b-4c5d-8e6f-7a8b9c0d1e2f';
const bookHash = hashText('book');
const otherBookHash = hashText('another printing');
const blockA = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d';
const blockB = '9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6e';

const kidney: GlossaryTerm = {
  termId: '00000000-0000-4000-8000-000000000001',
  documentId,
  sourceTerm: 'Kidney',
  targetTerm: '腎臟',
  definition: 'An organ',
  sourceBlockIds: [blockA],
  createdAt: '2026-01-01T00:00:00Z',
};

function response(body: string, evidence = [blockA, blockB]): Pick<LearningResponse, 'sections'> {
  return {
    sections: [
      { heading: '一', body: 'first', evidence: [{ blockId: blockA, pageIndex: 3, excerpt: 'First.' }] },
      {
        heading: '二',
        body,
        evidence: evidence.map((blockId) => ({ blockId, pageIndex: 3, excerpt: `Excerpt ${blockId.slice(-1)}` })),
      },
    ],
  };
}

describe('term overrides', () => {
  it('the latest override of this book and printing is in force; a changed model rendering is a conflict', () => {
    const first = termOverrideRecord({ term: kidney, documentHash: bookHash, value: ' 腰子 ', now: '2026-03-01T10:00:00+08:00' });
    const later = { ...termOverrideRecord({ term: kidney, documentHash: bookHash, value: '腎', now: '2026-03-01T03:00:00Z' }) };
    const elsewhere = termOverrideRecord({ term: kidney, documentHash: otherBookHash, value: '別的', now: '2026-04-01T00:00:00Z' });
    const overrides = [later, first, elsewhere];

    const [applied] = applyGlossaryOverrides([kidney], overrides, bookHash);
    expect(applied).toMatchObject({ targetTerm: '腎', modelTargetTerm: '腎臟', personalConflict: false });
    expect(applied.personalOverride).toBe(later);
    expect(first.value).toBe('腰子');

    for (const change of [{ targetTerm: '腎器官' }, { definition: 'Organ' }, { domain: 'medical' }, { sourceBlockIds: [blockB] }]) {
      const [changed] = applyGlossaryOverrides([{ ...kidney, ...change }], overrides, bookHash);
      expect(changed).toMatchObject({ targetTerm: '腎', personalConflict: true });
      const saved = termOverrideRecord({ term: changed, documentHash: bookHash, revision: later, value: '腎' });
      expect(saved.overrideId).toBe(later.overrideId);
      const [resolved] = applyGlossaryOverrides([{ ...kidney, ...change }], [saved], bookHash);
      expect(resolved.personalConflict).toBe(false);
    }
  });

  it('the base hash is the compact JSON of the model rendering’s fields', () => {
    expect(glossaryOverrideTarget(kidney)).toEqual({
      targetKey: `glossary:${kidney.termId}`,
      modelTargetTerm: '腎臟',
      baseHash: hashText(`{"sourceTerm":"Kidney","targetTerm":"腎臟","definition":"An organ","domain":null,"sourceBlockIds":["${blockA}"]}`),
    });
    const [applied] = applyGlossaryOverrides(
      [kidney],
      [termOverrideRecord({ term: kidney, documentHash: bookHash, value: '腰子' })],
    );
    expect(glossaryOverrideTarget(applied).baseHash).toBe(glossaryOverrideTarget(kidney).baseHash);
  });
});

describe('passage overrides', () => {
  it('survive a new translation with the same evidence and show the conflict when the model text changed', () => {
    const target = translationOverrideTarget(3, 1, response('舊譯文'), 'zh-TW')!;
    const edit = passageOverrideRecord({ documentId, documentHash: bookHash, target, value: ' 我的譯文 ' });
    expect(edit).toMatchObject({ kind: 'translation', value: '我的譯文', pageIndex: 3, language: 'zh-TW' });

    const sameText = translationOverrideTarget(3, 1, response('舊譯文', [blockB, blockA]), 'zh-TW')!;
    const newText = translationOverrideTarget(3, 1, response('新譯文'), 'zh-TW')!;
    const newEvidence = translationOverrideTarget(3, 1, response('舊譯文', [blockA]), 'zh-TW')!;

    expect(translationOverrideState([edit], bookHash, sameText)).toEqual({ revision: edit, conflict: false });
    expect(newText.targetKey).toBe(target.targetKey);
    expect(translationOverrideState([edit], bookHash, newText)).toEqual({ revision: edit, conflict: true });
    expect(translationOverrideState([edit], bookHash, newEvidence)).toEqual({ conflict: false });
    expect(translationOverrideState([edit], otherBookHash, target)).toEqual({ conflict: false });

    const resaved = passageOverrideRecord({ documentId, documentHash: bookHash, target: newText, revision: edit, value: '我的譯文' });
    expect(resaved).toMatchObject({ overrideId: edit.overrideId, createdAt: edit.createdAt });
    expect(translationOverrideState([resaved], bookHash, newText).conflict).toBe(false);
  });

  it('has no target for a section the response does not have', () => {
    expect(translationOverrideTarget(3, 5, response('x'), 'zh-TW')).toBeUndefined();
  });
});

describe('requestGlossaryForBlocks', () => {
  let store: ReaderStore;

  beforeEach(async () => {
    store = await ReaderStore.open(new IDBFactory());
  });
  afterEach(() => store.close());

  const liver: GlossaryTerm = { ...kidney, termId: '00000000-0000-4000-8000-000000000002', sourceTerm: 'Liver', targetTerm: '肝臟' };
  const blocks = [{ text: 'The Kidney and the Liver.' }];

  it('sends nothing without a store or a glossary', async () => {
    expect(await requestGlossaryForBlocks(undefined, { documentId }, blocks)).toBeUndefined();
    expect(await requestGlossaryForBlocks(store, { documentId }, blocks)).toBeUndefined();
  });

  it('sends the reader’s renderings of this printing and drops implausible ones', async () => {
    await store.putGlossary({ documentId, terms: [kidney, liver], updatedAt: '2026-01-01T00:00:00Z' });
    await store.putDocument({
      documentId,
      contentHash: bookHash,
      title: 'Book',
      pageCount: 10,
      lastPageIndex: 0,
      updatedAt: '2026-01-01T00:00:00Z',
    });
    const overrides: UserOverride[] = [
      termOverrideRecord({ term: kidney, documentHash: bookHash, value: '腰子' }),
      termOverrideRecord({ term: liver, documentHash: bookHash, value: 'Liver (kept in English)' }),
    ];
    for (const override of overrides) await store.putUserOverride(override);
    expect(await requestGlossaryForBlocks(store, { documentId }, blocks)).toEqual({ Kidney: '腰子' });
    expect(await requestGlossaryForBlocks(store, { documentId, documentHash: bookHash }, blocks)).toEqual({ Kidney: '腰子' });
    expect(await requestGlossaryForBlocks(store, { documentId, documentHash: otherBookHash }, blocks)).toEqual({
      Kidney: '腎臟',
      Liver: '肝臟',
    });
  });

  it('fails when the glossary cannot be read, and stops when cancelled', async () => {
    const broken: GlossaryStore = {
      getGlossary: () => Promise.reject(new Error('disk')),
      listUserOverrides: async () => [],
      getDocument: async () => undefined,
      listDocuments: async () => [],
    };
    await expect(requestGlossaryForBlocks(broken, { documentId }, blocks)).rejects.toThrow('disk');
    await store.putGlossary({ documentId, terms: [kidney], updatedAt: '2026-01-01T00:00:00Z' });
    const controller = new AbortController();
    controller.abort();
    await expect(requestGlossaryForBlocks(store, { documentId }, blocks, controller.signal)).rejects.toMatchObject({
      name: 'AbortError',
    });
  });
});
