import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { hashText } from '../../store';
import { ConceptRelationStore, relationsAccountKey, sourceResearchDatabaseName, type ConceptRelationRecord } from './conceptRelationStore';
import { createConceptRelation, validateConceptRelation } from './conceptRelations';
import { compareSources, labelPosition, matchedLines, matchSegments, type ResearchSource } from './sourceComparison';

const source = (id: string, passages: Array<[string, string, string]>): ResearchSource => ({
  id,
  title: `Title ${id}`,
  passages: passages.map(([passageId, text, label]) => ({ id: passageId, text, label })),
});

const essays = [
  source('a', [
    ['a1', 'Each risk factor was measured twice.', '第 1 段'],
    ['a2', 'The FACTOR of RISK appears here in capitals.', '第 2 段'],
    ['a3', 'Only risk, nothing else.', '第 3 段'],
  ]),
  source('b', [
    ['b1', 'Factor analysis', 'Risk 1:02–1:05'],
    ['b2', 'Unrelated passage about weather.', '第 12 頁 · 已處理頁原文'],
  ]),
  source('c', [['c1', 'A third source.', '書內第 7 段']]),
];

const matchIds = (query: string, chosen = ['a', 'b']) =>
  compareSources(essays, chosen, query).sourceResults.map((result) => result.matches.map((match) => match.passageId));

describe('compareSources', () => {
  it.each([
    ['  Risk   Factor  ', [['a1', 'a2'], []]],
    ['factor risk', [['a1', 'a2'], []]],
    ['RISK', [['a1', 'a2', 'a3'], []]],
    ['12 weather', [[], ['b2']]],
    ['1:02 analysis', [[], ['b1']]],
  ])('%j matches every passage holding all its words, in label position or text', (query, expected) => {
    expect(matchIds(query)).toEqual(expected);
  });

  it.each(['段', '頁', '原文', '已處理頁'])('the label word %j matches no passage', (query) => {
    expect(matchIds(query, ['a', 'b']).flat()).toEqual([]);
  });

  it('keeps the order chosen and reports the trimmed query and counts', () => {
    const result = compareSources(essays, ['b', 'a'], '  risk ');
    expect(result.query).toBe('risk');
    expect(result.sourceResults.map((entry) => entry.sourceId)).toEqual(['b', 'a']);
    expect(result.passageCount).toBe(5);
  });

  it.each([
    [['a'], 'query', 'selection-too-small', '請至少選取 2 個來源。'],
    [['a', 'b', 'c', 'a'], 'query', 'selection-too-large', '一次最多比較 3 個來源。'],
    [['a', 'a'], 'query', 'duplicate-source', '比較來源不能重複。'],
    [['a', 'x'], 'query', 'source-not-found', '選取的來源目前找不到，請重新選取。'],
    [['a', 'b'], '   ', 'query-empty', '請輸入想對照的關鍵字。'],
    [['a', 'b'], ` ${'r'.repeat(199)} `, 'query-too-long', '關鍵字最多 200 個字，請縮短後再試。'],
  ])('chosen %j with query of %# fails with %s', (chosen, query, code, message) => {
    expect(() => compareSources(essays, chosen, query)).toThrow(expect.objectContaining({ name: 'SourceResearchValidationError', code, message }));
  });

  it.each([
    [[...essays, source('a', [])], '來源識別不能重複。'],
    [[{ id: 'd', title: ' ', passages: [] }, ...essays], '來源資料不完整，請重新整理後再試。'],
    [[source('d', [['p', 'x', 'l'], ['p', 'y', 'l']]), ...essays], '來源段落資料不完整，請重新整理後再試。'],
  ])('checks every source given (%#)', (sources, message) => {
    expect(() => compareSources(sources, ['a', 'b'], 'risk')).toThrow(message);
  });

  const many = (count: number) => [
    source('x', Array.from({ length: count - 1 }, (_, index): [string, string, string] => [`x${index}`, 'w', ''])),
    source('y', [['y0', 'risk', '']]),
  ];
  it.each([
    [10_000, null],
    [10_001, 'source-limit'],
  ])('%i passages over the chosen sources: %s', (count, code) => {
    const run = () => compareSources(many(count), ['x', 'y'], 'risk');
    if (code) expect(run).toThrow(expect.objectContaining({ code, message: expect.stringContaining('（10000 段或 2,000,000 字）') }));
    else expect(run().sourceResults[1].matches).toHaveLength(1);
  });

  it('searches only the numbers and times of a label', () => {
    expect(['第 3 段', '書內第 12 段', '0:05–1:10', '第 4 頁 · 已處理頁原文'].map(labelPosition)).toEqual(['3', '12', '0:05–1:10', '4']);
  });
});

describe('matchSegments', () => {
  const marked = (text: string, query: string) => matchSegments(text, query).map((segment) => (segment.match ? `[${segment.text}]` : segment.text)).join('');
  it.each([
    ['each word of the query, in any case', 'Memory shapes memorys', 'memory SHAPES', '[Memory] [shapes] [memory]s'],
    ['overlapping occurrences as one run', 'aaaa', 'aa', '[aaaa]'],
    ['Chinese words in a processed passage', '記憶會重建。\nMemory is rebuilt.', '記憶 rebuilt', '[記憶]會重建。\nMemory is [rebuilt].'],
    ['nothing where no word occurs', '沒有相符的字', '記憶', '沒有相符的字'],
    ['nothing in text whose lower case changes its length', 'İstanbul memory', 'memory', 'İstanbul memory'],
  ])('marks %s', (_, text, query, expected) => {
    expect(marked(text, query)).toBe(expected);
  });
});

describe('matchedLines', () => {
  it.each([
    ['a passage of one line', '記憶會重建。', '記憶', [{ text: '記憶會重建。', marks: [[0, 2]] }]],
    [
      'a processed passage, its Chinese over its source',
      '記憶會重建。\nMemory is rebuilt.',
      '記憶 memory',
      [
        { text: '記憶會重建。', marks: [[0, 2]] },
        { text: 'Memory is rebuilt.', marks: [[0, 6]] },
      ],
    ],
    [
      "each line's marks counted from its own start",
      'ab\nab',
      'b',
      [
        { text: 'ab', marks: [[1, 2]] },
        { text: 'ab', marks: [[1, 2]] },
      ],
    ],
    ['an empty passage', '', '記憶', [{ text: '', marks: [] }]],
  ])('%s', (_, text, query, expected) => {
    expect(matchedLines(text, query)).toEqual(expected);
  });
});

describe('concept relations', () => {
  const end = (sourceId: string, passageId: string) => ({ sourceId, passageId });

  it.each([
    [end('a', 'a1'), end('a', 'a1'), 'link', 'relation-duplicate-node', '請選取兩段不同的原文。'],
    [end('a', 'a1'), end('b', 'b1'), `  ${'x'.repeat(201)}  `, 'relation-too-long', '概念連結最多 200 個字，請縮短後再試。'],
    [end('a', 'a1'), end('b', 'b1'), '   ', 'relation-empty', '請寫下這兩段之間的關係。'],
    [end('a', 'a1'), end('b', 'gone'), 'link', 'relation-provenance', '概念連結的原文已無法在目前來源中核對。'],
    [end('a', ' '), end('b', 'b1'), 'link', 'relation-provenance', '概念連結缺少可核對的來源定位。'],
  ])('refuses %j ↔ %j (%#)', (from, to, label, code, message) => {
    expect(() => createConceptRelation(from, to, label, essays)).toThrow(expect.objectContaining({ code, message }));
  });

  it('trims the label and keeps only the checked fields', () => {
    const relation = createConceptRelation(end('a', 'a1'), end('b', 'b1'), ` ${'y'.repeat(200)} `, essays);
    expect(relation.label).toHaveLength(200);
    expect(relation.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(validateConceptRelation({ ...relation, extra: 1, from: { ...relation.from, passageHash: 'x' } }, essays)).toEqual(relation);
  });
});

describe('ConceptRelationStore', () => {
  let factory: IDBFactory;
  let store: ConceptRelationStore;
  const relation = (id: string, label = 'both about risk') => ({ id, from: end('a', 'a1'), to: end('b', 'b1'), label });
  const end = (sourceId: string, passageId: string) => ({ sourceId, passageId });

  function rawPut(records: unknown[]): Promise<void> {
    return new Promise((resolve, reject) => {
      const request = factory.open(sourceResearchDatabaseName(relationsAccountKey('reader-1')), 1);
      request.onsuccess = () => {
        const transaction = request.result.transaction('relations', 'readwrite');
        for (const record of records) transaction.objectStore('relations').put(record);
        transaction.oncomplete = () => {
          request.result.close();
          resolve();
        };
        transaction.onerror = () => reject(transaction.error);
      };
    });
  }

  const stored = (id: string, updatedAt: string): ConceptRelationRecord => ({
    accountKey: relationsAccountKey('reader-1'),
    id,
    from: { ...end('a', 'a1'), passageHash: hashText(essays[0].passages[0].text) },
    to: { ...end('b', 'b1'), passageHash: hashText(essays[1].passages[0].text) },
    label: id,
    updatedAt,
  });

  beforeEach(async () => {
    factory = new IDBFactory();
    store = await ConceptRelationStore.open(' reader-1 ', factory);
  });

  afterEach(() => store.close());

  it('names its database after the account key and refuses a blank account', async () => {
    expect(sourceResearchDatabaseName(store.accountKey)).toBe(`quillmere-source-research-v1:${store.accountKey.slice(0, 32)}`);
    await expect(ConceptRelationStore.open('  ', factory)).rejects.toMatchObject({ code: 'account-mismatch', message: '需要有效的本機帳號識別。' });
  });

  it('fails to open a database a newer version left behind', async () => {
    const name = sourceResearchDatabaseName(store.accountKey);
    store.close();
    await new Promise<void>((resolve) => {
      const request = factory.open(name, 2);
      request.onsuccess = () => {
        request.result.close();
        resolve();
      };
    });
    await expect(ConceptRelationStore.open('reader-1', factory)).rejects.toMatchObject({ code: 'storage-failed', message: '本機概念連結資料庫無法開啟。' });
    store = await ConceptRelationStore.open('reader-2', factory);
  });

  it('lists by instant, oldest first, and scopes to the sources given', async () => {
    await rawPut([stored('late', '2026-05-01T03:00:00Z'), stored('early', '2026-05-01T10:00:00+08:00')]);
    const listing = await store.list(essays, { scopeToProvidedSources: true });
    expect(listing.relations.map((entry) => entry.id)).toEqual(['early', 'late']);
    expect(await store.list([essays[0], essays[2]], { scopeToProvidedSources: true })).toEqual({ relations: [], unverifiableCount: 0 });
  });

  it('counts a relation whose passage changed or vanished, lists the rest, and deletes it', async () => {
    await store.put(relation('kept'), essays);
    await store.put({ ...relation('changed'), to: end('b', 'b2') }, essays);
    const edited = essays.map((entry) =>
      entry.id === 'b' ? { ...entry, passages: [entry.passages[0], { ...entry.passages[1], text: 'Rewritten.' }] } : entry,
    );
    expect(await store.list(edited, { scopeToProvidedSources: true })).toMatchObject({ relations: [{ id: 'kept' }], unverifiableCount: 1 });
    await expect(store.put({ ...relation('changed'), label: 'again' }, edited)).rejects.toMatchObject({
      code: 'provenance-changed',
      message: '概念連結所引用的原文已變更，請重新核對後再保存。',
    });
    await store.delete('changed');
    expect(await store.list(edited)).toMatchObject({ relations: [{ id: 'kept' }], unverifiableCount: 0 });
  });

  it('still verifies a relation saved against a processed page\'s source before its Chinese was laid over it', async () => {
    await rawPut([stored('saved-before', '2026-01-01T00:00:00Z')]);
    const laidOver = essays.map((entry) =>
      entry.id === 'a'
        ? { ...entry, passages: [{ ...entry.passages[0], text: `譯文\n${entry.passages[0].text}`, earlierText: entry.passages[0].text }, ...entry.passages.slice(1)] }
        : entry,
    );
    expect(await store.list(laidOver, { scopeToProvidedSources: true })).toMatchObject({ relations: [{ id: 'saved-before' }], unverifiableCount: 0 });
  });

  it.each([
    ['without the record shape', { id: 'x' }],
    ['of another account', { ...stored('y', '2026-01-01T00:00:00Z'), accountKey: 'other' }],
  ])('counts a record %s without failing the listing', async (_, record) => {
    await rawPut([record, stored('fine', '2026-01-01T00:00:00Z')]);
    expect(await store.list(essays, { scopeToProvidedSources: true })).toMatchObject({ relations: [{ id: 'fine' }], unverifiableCount: 1 });
  });

  it('refuses a new relation once 500 are stored, and allows re-putting one of them', async () => {
    await rawPut(Array.from({ length: 500 }, (_, index) => stored(`r${index}`, '2026-01-01T00:00:00Z')));
    await expect(store.put(relation('new'), essays)).rejects.toMatchObject({
      code: 'relation-limit',
      message: '本機最多保存 500 筆概念連結，請先整理後再保存。',
    });
    await expect(store.put(relation('r7', 'edited'), essays)).resolves.toMatchObject({ id: 'r7', label: 'edited' });
    const listing = await store.list(essays);
    expect(listing.relations).toHaveLength(500);
    expect(listing.relations.at(-1)).toMatchObject({ id: 'r7', label: 'edited' });
  });

  it('turns a relation check into "relation-provenance" before queueing', async () => {
    await expect(store.put(relation('self', ''), essays)).rejects.toMatchObject({ name: 'SourceResearchStorageError', code: 'relation-provenance', message: '請寫下這兩段之間的關係。' });
  });

  it('refuses everything after closing, in queue order', async () => {
    const pending = store.list(essays);
    store.close();
    await expect(pending).rejects.toMatchObject({ code: 'storage-closed', message: '本機概念連結儲存已關閉。' });
    await expect(store.delete('x')).rejects.toMatchObject({ code: 'storage-closed' });
  });
});
