import { describe, expect, test } from 'vitest';
import {
  chapterCheckpointKey,
  chapterKeyOfTarget,
  chapterWindowKey,
  hasResponseSections,
  learningCacheKey,
  openingTargetKey,
  pageRunKey,
} from './learningKeys';
import {
  agentLearningRequestSchema,
  agentLearningResultSchema,
  agentOutlineTranslateRequestSchema,
  agentOutlineTranslateResultSchema,
  learningResponseSchema,
} from './learningSchemas';
import { blockId, contentHash, documentId, learningResponse, sha256Hex } from '../testing/testFixtures';

const messages = (result: { success: boolean; error?: { issues: { message: string }[] } }) =>
  result.success ? [] : result.error!.issues.map((issue) => issue.message);

describe('learningCacheKey', () => {
  const inputs = {
    blocks: [{ text: 'Alpha' }, { text: 'Beta' }],
    mode: 'translate',
    scopeLabel: 'Intro（第 3 頁）',
    modelId: 'm1',
    promptVersion: 'p7',
  };

  test('hashes the compact JSON of the inputs, glossary sorted by code unit', () => {
    const key = learningCacheKey({ ...inputs, glossary: { beta: '乙', Alpha: '甲' }, domain: 'law' });
    expect(key).toBe(
      sha256Hex(
        '[["Alpha","Beta"],"translate","Intro（第 3 頁）","","m1","p7","zh-TW",[["Alpha","甲"],["beta","乙"]],["domain","law"]]',
      ),
    );
  });

  test.each([
    ['glossary entries in another order', { glossary: new Map([['Alpha', '甲'], ['beta', '乙']]) }, { glossary: { beta: '乙', Alpha: '甲' } }],
    ['an empty glossary and the general domain', { glossary: {}, domain: 'general' as const }, {}],
    ['block ids and pages', { blocks: [{ text: 'Alpha', blockId, pageIndex: 1 }, { text: 'Beta', pageIndex: 9 }] }, {}],
    ['an absent and the default target language', { targetLanguage: 'zh-TW' as const }, {}],
  ])('%s give the same key', (_, left, right) => {
    expect(learningCacheKey({ ...inputs, ...left })).toBe(learningCacheKey({ ...inputs, ...right }));
  });

  test('a question changes the key', () => {
    expect(learningCacheKey({ ...inputs, question: 'why?' })).not.toBe(learningCacheKey(inputs));
  });

  test('chapterCheckpointKey hashes the identity as one block', () => {
    const requestVersion = sha256Hex('v');
    const identity = { documentId, documentHash: contentHash, targetKey: 's12#w2', requestVersion, pageStart: 64, pageEnd: 127 };
    const block = JSON.stringify([documentId, contentHash, 's12#w2', requestVersion]);
    expect(chapterCheckpointKey(identity)).toBe(
      sha256Hex(JSON.stringify([[block], 'translate', 'chapter-checkpoint', '', 'reader-checkpoint', requestVersion, 'zh-TW'])),
    );
  });
});

describe('target keys', () => {
  test.each([
    [chapterWindowKey('s12', 0), 's12'],
    [chapterWindowKey('s12', 2), 's12#w2'],
    [pageRunKey(0, 9), 'pages-0-9'],
    [openingTargetKey('s12#w2'), 's12#w2#opening'],
    [openingTargetKey('s12', 70), 's12#opening#p70'],
    [chapterKeyOfTarget('s3#w2'), 's3'],
    [chapterKeyOfTarget('s3'), 's3'],
    [chapterKeyOfTarget('pages-4-9'), 'pages-4-9'],
  ])('%s is %s', (key, expected) => {
    expect(key).toBe(expected);
  });
});

describe('LearningResponse', () => {
  const base = learningResponse();
  const section = base.sections[0];

  test('lists absent from the answer come back empty; undeclared fields go', () => {
    const parsed = learningResponseSchema.parse({ ...base, debug: true });
    expect(parsed).toMatchObject({ verificationIssues: [], captionTranslations: [], glossaryAdditions: [] });
    expect(parsed).not.toHaveProperty('debug');
    expect(hasResponseSections(parsed)).toBe(true);
    expect(hasResponseSections(undefined)).toBe(false);
  });

  test.each([
    ['33 sections', { sections: Array.from({ length: 33 }, () => section) }],
    ['a section without evidence', { sections: [{ ...section, evidence: [] }] }],
    ['an empty followUp', { followUp: '  ' }],
    ['a caption of 1,001 characters', { captionTranslations: [{ blockId, translation: 'x'.repeat(1001) }] }],
    ['61 glossary additions', { glossaryAdditions: Array.from({ length: 61 }, () => ({ term: 'a', rendering: 'b' })) }],
    ['no warnings', { warnings: undefined }],
    ['the study mode', { mode: 'unknown' }],
  ])('fails with %s', (_, change) => {
    expect(learningResponseSchema.safeParse({ ...base, ...change }).success).toBe(false);
  });

  test('a result without prompt version reads "unknown"', () => {
    const result = agentLearningResultSchema.parse({ response: base, provider: 'p', model: 'm' });
    expect(result.promptVersion).toBe('unknown');
  });
});

describe('learning request limits', () => {
  const block = (text: string, owner = documentId) => ({
    blockId,
    documentId: owner,
    pageIndex: 0,
    kind: 'paragraph',
    source: 'pdf-text-layer',
    text,
    rect: { x: 0, y: 0, width: 1, height: 0.1 },
    readingOrder: 0,
    confidence: 1,
  });
  const request = {
    taskId: '7b1c2d3e-4f50-4a6b-9c7d-8e9f0a1b2c3d',
    mode: 'translate',
    scope: { kind: 'section', documentId, label: 'Run', pageStart: 0, pageEnd: 0 },
    blocks: [block('text')],
  };
  const glossary = (entries: number, length = 1) =>
    Object.fromEntries(Array.from({ length: entries }, (_, n) => [`t${n}`.padEnd(length, 'x'), 'r']));

  test.each([
    ['401 blocks', { blocks: Array.from({ length: 401 }, () => block('a')) }, ['Too big: expected array to have <=400 items']],
    ['120,001 characters of text', { blocks: [block('x'.repeat(60_000)), block('x'.repeat(60_001))] }, ['ContentBlock text exceeds the 120,000 character request budget']],
    ['120,000 characters of text', { blocks: [block('x'.repeat(60_000)), block('x'.repeat(60_000))] }, []],
    ['a block of another book', { blocks: [block('a', blockId)] }, ['Every ContentBlock must belong to the selected document']],
    ['a glossary of 301 entries', { glossary: glossary(301) }, ['Glossary exceeds the 300 entry budget']],
    ['a glossary of 12,001 characters', { glossary: glossary(1, 12_000) }, ['Glossary exceeds the 12000 character budget']],
    ['a glossary of 12,000 characters', { glossary: glossary(1, 11_999) }, []],
    ['the study mode', { mode: 'study' }, ['Invalid option: expected one of "guide"|"note"|"discussion"|"ask"|"translate"|"explain"|"verify"|"expand"']],
  ])('%s', (_, change, expected) => {
    expect(messages(agentLearningRequestSchema.safeParse({ ...request, ...change }))).toEqual(expected);
  });

  test('glossary keys and values are trimmed', () => {
    const parsed = agentLearningRequestSchema.parse({ ...request, glossary: { ' kidney ': ' 腎 ' } });
    expect(parsed.glossary).toEqual({ kidney: '腎' });
  });
});

describe('contents titles', () => {
  const request = {
    taskId: '7b1c2d3e-4f50-4a6b-9c7d-8e9f0a1b2c3d',
    documentId,
    titles: [{ id: 's1', title: 'Intro' }],
  };

  test.each([
    ['repeated ids', { titles: [{ id: 's1', title: 'A' }, { id: 's1', title: 'B' }] }, ['Outline ids must be unique']],
    ['24,001 characters', { titles: Array.from({ length: 81 }, (_, n) => ({ id: `s${n}`, title: 'x'.repeat(n === 80 ? 1 : 300) })) }, ['Outline titles exceed the 24000 character request budget']],
    ['a plain request', {}, []],
  ])('%s', (_, change, expected) => {
    expect(messages(agentOutlineTranslateRequestSchema.safeParse({ ...request, ...change }))).toEqual(expected);
  });

  test('an answer with no titles is valid', () => {
    expect(agentOutlineTranslateResultSchema.parse({ taskId: request.taskId, titles: [], provider: 'p', model: 'm' })).toMatchObject({
      titles: [],
      promptVersion: 'unknown',
    });
  });
});
