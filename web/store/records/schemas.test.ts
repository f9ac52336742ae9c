import { describe, expect, test } from 'vitest';
import { z } from 'zod';
import {
  contentBlockSchema,
  defaultTargetLanguage,
  documentSectionSchema,
  flashcardSchema,
  ocrLineSchema,
  overviewCoverageSchema,
  pageLayoutFigureSchema,
  readingScopeSchema,
  translatedChapterSchema,
} from './schemas';
import {
  chapterCheckpointSchema,
  chapterQuizProgressSchema,
  checkpointPageSchema,
  documentRecordSchema,
  selectedQuoteSchema,
  studyDraftSchema,
} from './storeSchemas';
import { checkpoint, contentHash, documentId, documentRecord, sha256Hex } from '../testing/testFixtures';
import { hash, label, listOrEmpty, time, uuid } from './valueKinds';

function messages(schema: z.ZodType, value: unknown): string[] {
  const result = schema.safeParse(value);
  return result.success ? [] : result.error.issues.map((issue) => issue.message);
}

describe('value kinds', () => {
  test.each([
    ['123e4567-e89b-12d3-a456-426614174000', true],
    ['123E4567-E89B-82D3-B456-426614174000', true],
    ['00000000-0000-0000-0000-000000000000', true],
    ['ffffffff-ffff-ffff-ffff-ffffffffffff', true],
    ['FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', false],
    ['123e4567-e89b-92d3-a456-426614174000', false],
    ['123e4567-e89b-02d3-a456-426614174000', false],
    ['123e4567-e89b-42d3-c456-426614174000', false],
    ['123e4567e89b42d3a456426614174000', false],
  ])('uuid %s: %s', (value, valid) => {
    expect(uuid().safeParse(value).success).toBe(valid);
  });

  test.each([
    [sha256Hex('x'), []],
    [sha256Hex('x').toUpperCase(), ['Expected a lowercase SHA-256 hash']],
    [sha256Hex('x').slice(1), ['Expected a lowercase SHA-256 hash']],
  ])('hash %s', (value, expected) => {
    expect(messages(hash(), value)).toEqual(expected);
  });

  test.each([
    ['2024-05-01T10:00:00+08:00', true],
    ['2024-05-01T10:00Z', true],
    ['2024-05-01T10:00:00.123456789-03:30', true],
    ['2024-02-29T00:00:00Z', true],
    ['2023-02-29T00:00:00Z', false],
    ['2024-04-31T00:00:00Z', false],
    ['2024-05-01T24:00:00Z', false],
    ['2024-05-01T10:00:00', false],
    ['2024-05-01', false],
  ])('time %s: %s', (value, valid) => {
    expect(time().safeParse(value).success).toBe(valid);
  });

  test('every field shares a kind, and a check or wrapper added for one field stays with that field', () => {
    const record = z.object({ short: label().max(3), long: label(), maybe: label().optional(), list: listOrEmpty(label()) });
    expect(record.parse({ short: ' abc ', long: ' a longer text ' })).toEqual({ short: 'abc', long: 'a longer text', list: [] });
    expect(messages(record, { short: 'abcd', long: 'x', list: [' '] }).length).toBe(2);
    expect(label().safeParse('a longer text').success).toBe(true);
    expect(label().safeParse(undefined).success).toBe(false);
  });
});

describe('record rules', () => {
  const section = { sectionId: 's1', documentId, title: 'Intro', depth: 0, source: 'pdf-outline' };
  const scope = { kind: 'section', documentId, label: 'Intro' };
  const chapter = {
    chapterId: 's1',
    documentId,
    title: 'Intro',
    modelId: 'm1',
    provider: 'stand-in',
    sections: [],
    verificationStatus: 'pending',
    createdAt: '2024-05-01T10:00:00Z',
    updatedAt: '2024-05-01T10:00:00Z',
  };

  test.each([
    ['DocumentSection', documentSectionSchema, section, 'Section end must not precede its start'],
    ['ReadingScope', readingScopeSchema, scope, 'Scope end must not precede its start'],
    ['TranslatedChapter', translatedChapterSchema, chapter, 'Chapter end must not precede its start'],
    ['ChapterCheckpoint', chapterCheckpointSchema, checkpoint({ pages: [] }), 'pageEnd must be greater than or equal to pageStart'],
  ] as const)('%s: an end before its start fails on pageEnd; an equal end passes', (_, schema, base, message) => {
    const failed = schema.safeParse({ ...base, pageStart: 5, pageEnd: 4 });
    expect(failed.error?.issues).toEqual([expect.objectContaining({ message, path: ['pageEnd'] })]);
    expect(schema.safeParse({ ...base, pageStart: 5, pageEnd: 5 }).success).toBe(true);
  });

  test('a checkpoint reports every rule failure together', () => {
    const pages = [12, 12, 25].map((pageIndex) => ({ pageIndex, status: 'ready' as const }));
    const failed = chapterCheckpointSchema.safeParse(checkpoint({ pageStart: 10, pageEnd: 20, pages }));
    expect(failed.error?.issues.map(({ message, path }) => ({ message, path }))).toEqual([
      { message: 'pageIndex must be unique within a checkpoint', path: ['pages', 1, 'pageIndex'] },
      { message: 'pageIndex must be inside the checkpoint page window', path: ['pages', 2, 'pageIndex'] },
    ]);
  });

  test.each([
    [[0, 1], [1], true],
    [[0, 0], [], false],
    [[0, 1], [2], false],
    [[0, 10], [], false],
  ])('overview coverage processed %o unreadable %o valid: %s', (processedPages, unreadablePages, valid) => {
    const coverage = { version: 1, documentHash: contentHash, targetLanguage: 'zh-TW', totalPages: 10, processedPages, unreadablePages };
    expect(messages(overviewCoverageSchema, coverage)).toEqual(
      valid ? [] : ['Overview coverage must contain distinct pages within the document'],
    );
  });
});

describe('normalisation', () => {
  const card = {
    cardId: '6a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d',
    documentId,
    pageIndex: 3,
    front: ' Nephron ',
    back: 'Filtering unit',
    createdAt: '2024-05-01T10:00:00Z',
    updatedAt: '2024-05-01T10:00:00Z',
  };

  test('a flashcard without study state gets the defaults', () => {
    expect(flashcardSchema.parse(card)).toEqual({
      ...card,
      front: 'Nephron',
      evidenceBlockIds: [],
      tags: [],
      repetitions: 0,
      intervalDays: 0,
      easeFactor: 2.5,
    });
  });

  test.each([
    [1.3, true],
    [1.29, false],
  ])('easeFactor %s valid: %s', (easeFactor, valid) => {
    expect(flashcardSchema.safeParse({ ...card, easeFactor }).success).toBe(valid);
  });

  test.each([
    [pageLayoutFigureSchema, { figureLabel: 'Figure 1', anchorBlockId: documentId, captionBlockId: null, confidence: 0.9 }],
    [ocrLineSchema, { text: 'line', rect: { x: 0, y: 0, width: 1, height: 0.1 } }],
  ] as const)('an unknown kind is dropped, not failed', (schema, value) => {
    const parsed = schema.parse({ ...value, kind: 'chart' });
    expect(parsed).toEqual(value);
    expect('kind' in parsed).toBe(false);
  });

  test('a figure needs its caption field, null allowed', () => {
    const figure = { figureLabel: 'Figure 1', anchorBlockId: documentId, confidence: 0.9 };
    expect(pageLayoutFigureSchema.safeParse(figure).success).toBe(false);
    expect(pageLayoutFigureSchema.safeParse({ ...figure, captionBlockId: null }).success).toBe(true);
  });

  test('content blocks: empty text passes, a zero-width rect fails, undeclared fields go', () => {
    const block = {
      blockId: documentId,
      documentId,
      pageIndex: 0,
      kind: 'paragraph',
      source: 'pdf-text-layer',
      text: '',
      rect: { x: 0, y: 0, width: 0.5, height: 0.1 },
      readingOrder: 0,
      confidence: 1,
    };
    expect(contentBlockSchema.parse({ ...block, fontSize: 12 })).toEqual(block);
    expect(contentBlockSchema.safeParse({ ...block, rect: { ...block.rect, width: 0 } }).success).toBe(false);
  });

  test('a translated chapter needs its sections list', () => {
    const { sections: _, ...withoutSections } = translatedChapterSchema.parse({
      chapterId: 's1', documentId, title: 'Intro', pageStart: 0, pageEnd: 0, modelId: 'm', provider: 'p', sections: [],
      verificationStatus: 'pending', createdAt: '2024-05-01T10:00:00Z', updatedAt: '2024-05-01T10:00:00Z',
    });
    expect(translatedChapterSchema.safeParse(withoutSections).success).toBe(false);
  });

  test('defaultTargetLanguage', () => {
    expect(defaultTargetLanguage()).toBe('zh-TW');
    expect(defaultTargetLanguage('ja')).toBe('ja');
  });
});

describe('store records', () => {
  test.each([
    [{ title: '  Renal  ' }, [], 'Renal'],
    [{ title: '\u3000 ' }, ['Too small: expected string to have >=1 characters']],
    [{ shelfTitle: 'x'.repeat(200) }, []],
    [{ shelfTitle: 'x'.repeat(201) }, ['Too big: expected string to have <=200 characters']],
    [{ shelfTitle: '   ' }, ['Too small: expected string to have >=1 characters']],
    [{ coverDataUrl: 'data:application/pdf;base64,AAAA' }, ['A cover must be an inline image data URL']],
    [{ coverDataUrl: 'data:image/png;base64,AAAA' }, []],
  ])('DocumentRecord %o', (overrides, expected, title?: string) => {
    expect(messages(documentRecordSchema, documentRecord(overrides))).toEqual(expected);
    if (title) expect(documentRecordSchema.parse(documentRecord(overrides)).title).toBe(title);
  });

  test.each([
    [{ body: '', front: '', back: '' }, true],
    [{ body: 'x', front: '', back: '', sourceExcerpt: '' }, false],
  ])('StudyDraft %o valid: %s', (fields, valid) => {
    const draft = {
      draftId: documentId, documentId, kind: 'note', pageIndex: 0, sourceExcerpt: 'passage',
      createdAt: '2024-05-01T10:00:00Z', updatedAt: '2024-05-01T10:00:00Z', ...fields,
    };
    expect(studyDraftSchema.safeParse(draft).success).toBe(valid);
  });

  test('small rules: attempts default, quiz version, untrimmed selected quote', () => {
    expect(checkpointPageSchema.parse({ pageIndex: 1, status: 'queued' }).attempts).toBe(0);
    const progress = { version: 2, questionSetKey: 'k', currentIndex: 0, answers: {}, isCompleted: false, addedCards: {} };
    expect(chapterQuizProgressSchema.safeParse(progress).success).toBe(false);
    expect(chapterQuizProgressSchema.safeParse({ ...progress, version: 1 }).success).toBe(true);
    expect(selectedQuoteSchema.parse({ text: ' ', kind: 'original' }).text).toBe(' ');
  });
});
