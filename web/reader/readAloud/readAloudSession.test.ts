import { describe, expect, it } from 'vitest';
import { groupRangeLabel } from './readAloudGroups';
import { keepsReadAloudController } from './readAloudSession';
import { createSpeechDriver } from './speechDriver';

const driver = createSpeechDriver({ engine: undefined });
const current = [
  { id: '0:0', text: 'first', chunks: ['first'] },
  { id: '1:0', text: 'second', chunks: ['second'] },
];
const before = { language: 'zh-TW', driver };

describe('keepsReadAloudController', () => {
  it.each([
    ['a longer list that holds the paragraph being read', '0:0', { paragraphs: [...current, { id: '2:0', text: 'third' }], language: 'zh-TW', driver }, true],
    ['any list while nothing is being read', null, { paragraphs: [{ id: 'x', text: 'y' }], language: 'zh-TW', driver }, true],
    ['a list whose paragraph being read has new text', '0:0', { paragraphs: [{ id: '0:0', text: 'changed' }], language: 'zh-TW', driver }, false],
    ['a list without the paragraph being read', '1:0', { paragraphs: [current[0]], language: 'zh-TW', driver }, false],
    ['another language', '0:0', { paragraphs: current, language: 'en-US', driver }, false],
    ['another driver', '0:0', { paragraphs: current, language: 'zh-TW', driver: undefined }, false],
  ])('%s: %s', (_name, currentParagraphId, next, kept) => {
    expect(keepsReadAloudController(before, { currentParagraphId }, current, next)).toBe(kept);
  });
});

describe('groupRangeLabel', () => {
  it('shows 61 paragraphs as three groups', () => {
    expect([0, 1, 2].map((group) => groupRangeLabel(group, 61))).toEqual(['1–30 / 61 段', '31–60 / 61 段', '61–61 / 61 段']);
  });
});
