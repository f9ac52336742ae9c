import { describe, expect, it } from 'vitest';
import { lineBlock } from '../../pdf/testing/blockFixtures';
import {
  captionFootnoteBlocks,
  sourceOnlyLabel,
  sourceOnlyReason,
  sourceOnlyResponse,
  withSourceOnlyWarning,
} from './sourceOnly';

const taskId = '3f2e1d0c-9b8a-4765-8432-10fedcba9876';
const input = { taskId, mode: 'translate' as const, label: '  Chapter 2（第 3 頁） ', pageIndex: 2 };

describe('sourceOnlyResponse', () => {
  it.each([
    ['tabular', '本頁為數據表格，保留原文呈現。', '原表', '原文'],
    ['figure', '本頁為圖表頁，保留原文呈現。', '原圖', '原文'],
    ['references', '參考文獻，保留原文呈現。', '原文', '參考文獻'],
    [undefined, '保留原文呈現。', '原表', '原文'],
  ])('for reason %s: notice, heading and label', (reason, notice, heading, label) => {
    const cell = lineBlock('54.2', { pageIndex: 2 });
    const response = sourceOnlyResponse({ ...input, reason, blocks: [cell] });
    expect(response).toMatchObject({
      title: 'Chapter 2（第 3 頁）',
      summary: notice,
      verificationStatus: 'source-only',
      warnings: [`source-reason:${reason ?? 'figure'}`],
      sections: [{ heading, body: notice, evidence: [{ blockId: cell.blockId, pageIndex: 2, excerpt: '54.2' }] }],
    });
    expect(sourceOnlyLabel(reason)).toBe(label);
  });

  it('gives each caption and footnote a section, bare cells included, with a collapsed excerpt of 320 characters', () => {
    const long = `Figure 4.   ${'word '.repeat(100)}`;
    const blocks = [
      lineBlock('Body text that stays in its language.', { pageIndex: 2, readingOrder: 0 }),
      lineBlock(long, { pageIndex: 2, readingOrder: 1, kind: 'caption' }),
      lineBlock('12.5', { pageIndex: 2, readingOrder: 2, kind: 'caption' }),
      lineBlock('1 Measured at rest in healthy adults.', { pageIndex: 2, readingOrder: 3, kind: 'footnote' }),
      lineBlock('   ', { pageIndex: 2, readingOrder: 4, kind: 'footnote' }),
    ];
    const response = sourceOnlyResponse({ ...input, reason: 'figure', blocks });
    expect(response.sections.map((section) => section.heading)).toEqual(['圖表說明', '圖表說明', '註釋']);
    expect(response.sections[0].evidence[0].excerpt).toBe(long.replace(/\s+/g, ' ').trim().slice(0, 320).trim());
    expect(captionFootnoteBlocks(blocks).map((block) => block.text)).toEqual([long, '1 Measured at rest in healthy adults.']);
  });

  it('cuts a caption excerpt before a character that would be split at 320 units', () => {
    const caption = lineBlock(`${'a'.repeat(319)}\u{1D44E} more`, { pageIndex: 2, kind: 'caption' });
    const [section] = sourceOnlyResponse({ ...input, reason: 'figure', blocks: [caption] }).sections;
    expect(section.evidence[0].excerpt).toBe('a'.repeat(319));
  });

  it('without any block cites the task itself, and without a label takes the notice as title', () => {
    const response = sourceOnlyResponse({ ...input, label: ' ', reason: 'tabular', blocks: [] });
    expect(response.title).toBe('本頁為數據表格，保留原文呈現。');
    expect(response.sections[0].evidence).toEqual([{ blockId: taskId, pageIndex: 2, excerpt: '本頁為數據表格，保留原文呈現。' }]);
  });
});

describe('source-only warnings', () => {
  it.each([
    [['source-reason:tabular', 'other'], 'tabular'],
    [['source-reason:unknown'], undefined],
    [['other', 'source-reason:figure'], undefined],
    [[], undefined],
  ])('sourceOnlyReason(%j) = %s', (warnings, reason) => {
    expect(sourceOnlyReason(warnings)).toBe(reason);
  });

  it('replaces every source-reason warning with the one for the page, first, so the page stays marked', () => {
    const warnings = withSourceOnlyWarning(['source-reason:figure', 'kept', 'source-reason:tabular'], 'references');
    expect(warnings).toEqual(['source-reason:references', 'kept']);
    expect(sourceOnlyReason(warnings)).toBe('references');
    expect(sourceOnlyReason(withSourceOnlyWarning(['The model warned about something'], 'figure'))).toBe('figure');
  });
});
