import { describe, expect, it } from 'vitest';
import type { TranslatedChapter } from '../../store';
import { chapterMarkdownFileName, exportChapterMarkdown } from './chapterMarkdown';

const clock = { now: new Date('2026-03-04T05:06:07Z'), timeZone: 'Asia/Taipei' };
// The pinned Node's ICU puts a thin space between the date and the time.
const exportLine = '> 匯出時間：2026/3/4\u2009下午1:06:07 · 由 Quillmere 覽帆生成\n';

function chapter(
  sections: Array<{ heading?: string; navigationOnly?: boolean; originalText: string; translatedText: string }>,
): TranslatedChapter {
  return {
    chapterId: 'c1',
    documentId: '11111111-1111-4111-8111-111111111111',
    title: 'Ch',
    pageStart: 0,
    pageEnd: 1,
    modelId: 'm',
    provider: 'p',
    sections: sections.map((section, index) => ({ sectionId: `s${index}`, evidenceBlockIds: [], ...section })),
    verificationStatus: 'verified',
    createdAt: '2026-01-01T00:00:00Z',
    updatedAt: '2026-01-01T00:00:00Z',
  };
}

describe('exportChapterMarkdown', () => {
  it('writes one section without a heading exactly', () => {
    const text = exportChapterMarkdown('細胞', chapter([{ originalText: 'Cells divide.', translatedText: '細胞分裂。' }]), [], clock);
    expect(text).toBe(
      ['# 細胞\n', exportLine, '## 本章精讀重點整理\n', '細胞分裂。\n', '> **原文依據**：Cells divide.\n'].join('\n'),
    );
  });

  it("writes a navigation label as no heading: only the book's own headings are typeset", () => {
    const text = exportChapterMarkdown(
      'T',
      chapter([
        { heading: '本章引言', navigationOnly: true, originalText: 'Intro.', translatedText: '引言。' },
        { heading: '1.1 何謂心理學？', originalText: 'What is psychology?', translatedText: '何謂心理學？' },
      ]),
      [],
      clock,
    );
    expect(text).not.toContain('本章引言');
    expect(text).toContain('### 1.1 何謂心理學？\n');
  });

  it.each<[string, string, string[]]>([
    ['a heading that opens its text is written once', '學習目標\n讀完本節後，你將能夠：', ['### 學習目標\n', '讀完本節後，你將能夠：\n']],
    ['a heading alone is written as the heading only', '本章大綱', ['### 本章大綱\n']],
    ['a text that does not open with the heading keeps it', '另起一段。', ['### 學習目標\n', '另起一段。\n']],
  ])('%s', (_case, translatedText, lines) => {
    const heading = translatedText === '本章大綱' ? '本章大綱' : '學習目標';
    const text = exportChapterMarkdown('T', chapter([{ heading, originalText: 'Source.', translatedText }]), [], clock);
    expect(text).toBe(['# T\n', exportLine, '## 本章精讀重點整理\n', ...lines, '> **原文依據**：Source.\n'].join('\n'));
  });

  it('writes only the title and the export line without sections and terms', () => {
    expect(exportChapterMarkdown('T', chapter([]), [], clock)).toBe(`# T\n\n${exportLine}`);
    expect(exportChapterMarkdown('T', undefined, [], clock)).toBe(`# T\n\n${exportLine}`);
  });

  const italicA = '\u{1D44E}';
  it.each([
    ['280 kept whole', 'a'.repeat(280), 'a'.repeat(280)],
    ['281 cut to 280 and marked', 'a'.repeat(281), `${'a'.repeat(280)}…`],
    ['a pair across the cut stays whole or out', `${'a'.repeat(279)}${italicA}b`, `${'a'.repeat(279)}…`],
  ])('original text: %s', (_name, original, excerpt) => {
    const text = exportChapterMarkdown('T', chapter([{ heading: 'H', originalText: original, translatedText: 't' }]), [], clock);
    expect(text).toContain(`### H\n\nt\n\n> **原文依據**：${excerpt}\n`);
    expect(text.isWellFormed()).toBe(true);
  });

  it('writes the glossary table with safe cells and a final line feed', () => {
    const text = exportChapterMarkdown(
      'T',
      null,
      [
        { sourceTerm: 'A|B', targetTerm: '甲\n乙', domain: 'bio', definition: 'x\r\ny|z' },
        { sourceTerm: 'Cell', targetTerm: '細胞' },
      ],
      clock,
    );
    expect(text).toBe(
      [
        '# T\n',
        exportLine,
        '\n## 關鍵術語表 (Glossary)\n',
        '| 原文術語 (Source) | 審定譯名 (Target) | 領域標籤 | 核心釋義 |',
        '| :--- | :--- | :--- | :--- |',
        '| **A\\|B** | 甲<br>乙 | `bio` | x<br>y\\|z |',
        '| **Cell** | 細胞 | `通用` | - |',
        '',
      ].join('\n'),
    );
  });
});

describe('chapterMarkdownFileName', () => {
  it.each([
    ['Ch 1: A/B\\C', 'Ch_1__A_B_C_精讀筆記.md'],
    ['第一章\u3000導論', '第一章_導論_精讀筆記.md'],
  ])('%s', (title, name) => {
    expect(chapterMarkdownFileName(title)).toBe(name);
  });
});
