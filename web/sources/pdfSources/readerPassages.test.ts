import { describe, expect, it } from 'vitest';
import type { TranslatedChapter, TranslatedSection } from '../../store';
import { ReaderPassages, translatedSectionsByPage } from './readerPassages';

const id = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const section = (pageIndex: number, translatedText: string, evidence: number[], extra: Partial<TranslatedSection> = {}): TranslatedSection => ({
  sectionId: `${pageIndex}-${translatedText}`,
  originalText: `Source of ${translatedText}`,
  translatedText,
  evidenceBlockIds: evidence.map(id),
  pageIndex,
  ...extra,
});
const passage = (n: number) => ({ blockId: id(n), text: `Paragraph ${n}.` });

describe('ReaderPassages', () => {
  // Each passage: its block, page, text, source excerpt and, for a passage of the PDF that gained
  // Chinese, its source alone as the earlier text a saved relation may name.
  it.each<[string, [number, { blockId: string; text: string }[], TranslatedSection[]][], [number, number, string, string, string | null][]]>([
    [
      'a section over the passage it cites first; its book heading above, a finding label left out',
      [[0, [passage(1), passage(2)], [section(0, '第一段', [1], { heading: '導論' }), section(0, '第二段', [5, 2], { heading: '本章引言', navigationOnly: true })]]],
      [
        [1, 0, '導論\n第一段\nParagraph 1.', 'Paragraph 1.', 'Paragraph 1.'],
        [2, 0, '第二段\nParagraph 2.', 'Paragraph 2.', 'Paragraph 2.'],
      ],
    ],
    [
      'a section that cites a passage of the page before joins it',
      [
        [0, [passage(1)], []],
        [1, [passage(3)], [section(1, '接續的段落', [1])]],
      ],
      [
        [1, 0, '接續的段落\nParagraph 1.', 'Paragraph 1.', 'Paragraph 1.'],
        [3, 1, 'Paragraph 3.', 'Paragraph 3.', null],
      ],
    ],
    [
      'a section that cites no passage stands for itself, until its passage is read on a later page',
      [
        [0, [passage(1)], [section(0, '跨頁的段落', [4]), section(0, '沒有出處', [])]],
        [1, [passage(4)], []],
      ],
      [
        [1, 0, 'Paragraph 1.', 'Paragraph 1.', null],
        [4, 1, '跨頁的段落\nParagraph 4.', 'Paragraph 4.', 'Paragraph 4.'],
      ],
    ],
  ])('%s', (_, pages, expected) => {
    const read = new ReaderPassages();
    for (const [pageIndex, passages, sections] of pages) expect(read.addPage(pageIndex, passages, sections)).toBe(true);
    const shown = read.passages();
    expect(shown.map((entry) => [entry.blockId, entry.pageIndex, entry.text, entry.excerpt, entry.earlierText ?? null])).toEqual(
      expected.map(([n, ...rest]) => [id(n), ...rest]),
    );
    expect(read.characters).toBe(shown.reduce((sum, entry) => sum + entry.text.length, 0));
  });

  it('refuses a passage of the PDF whose id another passage of the PDF already has', () => {
    const read = new ReaderPassages();
    expect(read.addPage(0, [passage(1)], [])).toBe(true);
    expect(read.addPage(1, [passage(1)], [])).toBe(false);
  });
});

it('takes each page from the newest chapter record that holds it', () => {
  const record = (updatedAt: string, sections: TranslatedSection[]): TranslatedChapter => ({
    chapterId: updatedAt,
    documentId: id(99),
    title: 'Chapter',
    pageStart: 0,
    pageEnd: 3,
    modelId: 'm',
    provider: 'p',
    sections,
    verificationStatus: 'verified',
    createdAt: updatedAt,
    updatedAt,
  });
  const byPage = translatedSectionsByPage([
    record('2026-01-01T00:00:00Z', [section(0, '舊譯', [1]), section(1, '只在舊紀錄', [2])]),
    record('2026-02-01T00:00:00+08:00', [section(0, '新譯', [1]), section(0, '新譯二', [3])]),
    record('2026-02-01T00:00:00Z', [section(2, '無頁碼', [4], { pageIndex: undefined })]),
  ]);
  expect([...byPage].map(([page, sections]) => [page, sections.map((entry) => entry.translatedText)])).toEqual([
    [0, ['新譯', '新譯二']],
    [1, ['只在舊紀錄']],
  ]);
});
