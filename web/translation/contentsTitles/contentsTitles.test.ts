import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { faults, createTranslationStandIn } from '../../../tools/stand-in/translationStandIn';
import { ReaderStore, type DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import { forgetAnsweredOutlineRequests, loadOutlineTitles, outlineStructureVersion } from './loadOutlineTitles';
import { outlineTitlesToTranslate } from './outlineTitlesToTranslate';

function section(sectionId: string, title: string): DocumentSection {
  return { sectionId, documentId, title, depth: 0, pageStart: 0, pageEnd: 0, source: 'pdf-outline' };
}

describe('outlineTitlesToTranslate', () => {
  it.each<[string, DocumentSection[], string[]]>([
    ['English titles, white space collapsed', [section('a', '  Renal \n physiology '), section('b', 'Filtration')], ['Renal physiology', 'Filtration']],
    ['Chinese titles are left out', [section('a', '腎臟生理學'), section('b', 'The 腎元 nephron'), section('c', 'Acids')], ['Acids']],
    ['digits and punctuation only are left out', [section('a', '3.1'), section('b', '— 12 —'), section('c', 'Part 2')], ['Part 2']],
    ['a repeated section id is sent once', [section('a', 'One'), section('a', 'Other')], ['One']],
    ['blank titles are left out', [section('a', '   '), section('b', 'Kept')], ['Kept']],
    ['a title too long for one entry is left out', [section('a', 'x'.repeat(301)), section('b', 'Kept')], ['Kept']],
  ])('%s', (_, sections, expected) => {
    expect(outlineTitlesToTranslate(sections).map((title) => title.title)).toEqual(expected);
  });

  it('stops before the 401st title and before 24,000 characters, without skipping ahead', () => {
    const many = Array.from({ length: 450 }, (_, n) => section(`s${n}`, `Title ${n}`));
    expect(outlineTitlesToTranslate(many)).toHaveLength(400);
    const long = [...Array.from({ length: 90 }, (_, n) => section(`s${n}`, `${'y'.repeat(290)} ${n}`)), section('short', 'Short')];
    const taken = outlineTitlesToTranslate(long);
    expect(taken.reduce((sum, title) => sum + title.title.length, 0)).toBeLessThanOrEqual(24_000);
    expect(taken.map((title) => title.id)).not.toContain('short');
  });
});

describe('loadOutlineTitles', () => {
  let store: ReaderStore;
  let standIn: ReturnType<typeof createTranslationStandIn>;
  const settings = { academicDomain: 'medical', targetLanguage: 'zh-TW' } as const;
  const load = (sections: DocumentSection[], signal?: AbortSignal) =>
    loadOutlineTitles(documentId, sections, {
      store,
      settings,
      signal,
      makeClient: async () =>
        createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'reader', fetcher: standIn.fetch }),
    });
  const sentTitles = () =>
    standIn.requests.filter((request) => request.endpoint === 'outline').map((request) => (request.body as { titles: { id: string }[] }).titles.map((t) => t.id));

  beforeEach(async () => {
    forgetAnsweredOutlineRequests();
    store = await ReaderStore.open(new IDBFactory());
    standIn = createTranslationStandIn();
  });
  afterEach(() => store.close());

  it('sends the non-Chinese titles once and stores the answer', async () => {
    const titles = await load([section('a', 'Renal physiology'), section('b', '腎元'), section('c', '3.2')]);
    expect(titles).toEqual({ a: '〔zh-TW〕Renal physiology' });
    expect(sentTitles()).toEqual([['a']]);
    const record = await store.getOutlineTitles(documentId, outlineStructureVersion, 'zh-TW');
    expect(record).toMatchObject({ titles: { a: '〔zh-TW〕Renal physiology' }, provider: 'stand-in', model: 'stand-in-translator' });
    const body = standIn.requests[0].body as Record<string, unknown>;
    expect(body).toMatchObject({ documentId, domain: 'medical', targetLanguage: 'zh-TW' });
  });

  it('sends nothing for a book whose titles are all Chinese', async () => {
    expect(await load([section('a', '第一章 緒論'), section('b', '腎臟')])).toEqual({});
    expect(standIn.requests).toHaveLength(0);
  });

  it.each([
    ['a failure status', () => standIn.script({ endpoint: 'outline' }, faults.status(503))],
    ['an empty answer', () => standIn.script({ endpoint: 'outline' }, faults.raw(JSON.stringify({ taskId: crypto.randomUUID(), titles: [], provider: 'p', model: 'm' })))],
    ['an answer of blank titles and ids that were not sent', () =>
      standIn.script({ endpoint: 'outline' }, faults.raw(JSON.stringify({ taskId: crypto.randomUUID(), titles: [{ id: 'zzz', title: '別的' }, { id: 'a', title: '  ' }], provider: 'p', model: 'm' })))],
    ['an answer that fails its schema', () => standIn.script({ endpoint: 'outline' }, faults.raw('{"titles": "no"}'))],
  ])('stores nothing after %s', async (_, script) => {
    script();
    expect(await load([section('a', 'Renal physiology')])).toEqual({});
    expect(await store.getOutlineTitles(documentId, outlineStructureVersion, 'zh-TW')).toBeUndefined();
  });

  it('sends sections found later once and never again the stored ones', async () => {
    await load([section('a', 'Renal physiology')]);
    const grown = [section('a', 'Renal physiology'), section('h1', 'Tubular transport')];
    expect(await load(grown)).toEqual({ a: '〔zh-TW〕Renal physiology', h1: '〔zh-TW〕Tubular transport' });
    expect(await load(grown)).toEqual({ a: '〔zh-TW〕Renal physiology', h1: '〔zh-TW〕Tubular transport' });
    expect(sentTitles()).toEqual([['a'], ['h1']]);
    expect((await store.getOutlineTitles(documentId, outlineStructureVersion, 'zh-TW'))?.titles).toEqual({
      a: '〔zh-TW〕Renal physiology',
      h1: '〔zh-TW〕Tubular transport',
    });
  });

  it('asks once per set of sections in a session even when the answer left them out', async () => {
    standIn.script({ endpoint: 'outline' }, faults.raw(JSON.stringify({ taskId: crypto.randomUUID(), titles: [], provider: 'p', model: 'm' })), 1);
    await load([section('a', 'Renal physiology')]);
    await load([section('a', 'Renal physiology')]);
    expect(sentTitles()).toEqual([['a']]);
  });

  it('ignores a stored record that fails its schema', async () => {
    await load([section('a', 'Renal physiology')]);
    const broken = await store.getOutlineTitles(documentId, outlineStructureVersion, 'zh-TW');
    // A record written by something else, bypassing validation.
    await (store as unknown as { putRaw(name: string, record: unknown): Promise<unknown> }).putRaw('outlineTitles', {
      ...broken,
      titles: { a: '' },
    });
    forgetAnsweredOutlineRequests();
    expect(await load([section('a', 'Renal physiology')])).toEqual({ a: '〔zh-TW〕Renal physiology' });
  });

  it('is cancelled by its signal', async () => {
    const hold = standIn.hold({ endpoint: 'outline' });
    const controller = new AbortController();
    const pending = load([section('a', 'Renal physiology')], controller.signal);
    await hold.reached;
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
    expect(await store.getOutlineTitles(documentId, outlineStructureVersion, 'zh-TW')).toBeUndefined();
  });
});
