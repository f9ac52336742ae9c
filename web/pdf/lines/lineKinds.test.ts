import { describe, expect, test } from 'vitest';
import { alphabeticWordCount, classifyLine, isNumberedHeadingText, relabelHeadingOnlyPage } from './lineKinds';

const PAGE = 1000;
const BODY = { top: 300, height: 10 };

describe('classifyLine', () => {
  test.each([
    ['Chapter 3', 'heading'],
    ['CHAPTER IV', 'heading'],
    ['appendix ii', 'heading'],
    ['§ 12', 'heading'],
    ['第十二章', 'heading'],
    ['Chapter 3 Methods', 'paragraph'],
    ['Figure 2. The pipeline', 'caption'],
    ['Fig.3', 'caption'],
    ['圖 3 流程', 'caption'],
    ['Table 4 shows the results of the second trial in all groups', 'paragraph'],
    ['Figure 1 shows a schematic view of…', 'paragraph'],
    ['Figure 2.3b shows the visibility as a function of position', 'paragraph'],
    ['Table 5, etc.', 'paragraph'],
    ['Fig.2) While the energy of interaction', 'paragraph'],
    ['Figure 1: A one line figure caption is centred.', 'caption'],
    ['Fig. 3 The distribution of the sample', 'caption'],
    ['Table 1.1 Basic Predictions: Predicted results are marked', 'caption'],
    ['FIGURE 1.1, Topographic map of valley', 'caption'],
    ['Figure 4 (a) the raw signal; (b) the fit', 'caption'],
    ['Figure 5 user interface to select the desired languages', 'caption'],
    ['Table 3.3 chronoevent’s options', 'caption'],
    ['Table 1 continued on next page', 'caption'],
    ['Figure 3 on page 8. We reused an odometry design', 'paragraph'],
    ['Table 2', 'caption'],
    ['TABLE II. This is a wide table that spans the page', 'caption'],
    ['TABLE I', 'caption'],
    ['Table I was created with the following:', 'paragraph'],
    ['INTRODUCTION', 'heading'],
    ['RÉSUMÉ', 'heading'],
    ['АННОТАЦИЯ', 'heading'],
    ['𝐴𝐵𝐶', 'paragraph'],
    ['I', 'paragraph'],
    ['1. Introduction', 'heading'],
    ['1. Introduction.', 'heading'],
    ['1. The first step is to observe behavior as it happens.', 'paragraph'],
    ['12. If someone wanted to become a psychology professor at a 4-year college, they would probably need a', 'paragraph'],
    ['4. 计算四阶行列式 A =', 'paragraph'],
    ['3. Let the sum be S =', 'paragraph'],
    ['3.1. forráskód. Hello World in C++', 'heading'],
    ['2.3 Methods', 'heading'],
    ['2.3 methods', 'paragraph'],
    ['1.1 Über Lizenzkompetenz', 'heading'],
    ['3.2 Économie et société', 'heading'],
    ['1.3 de Gaulle 1940', 'heading'],
    ['1.5 times as many as in Berlin', 'paragraph'],
    ['2.5 mm of rain fell on Monday.', 'paragraph'],
    ['1.04 quotation: Umgebung angepasst', 'paragraph'],
    ['1.3 de Gaulle spoke on the radio from London that evening, and the', 'paragraph'],
    ['IV. RESULTS AND DISCUSSION', 'heading'],
    ['TEX TEX TEX TEX TEX TEX TEX TEX TEX TEX', 'paragraph'],
    ['A P P E N D I X C H A P T E R', 'heading'],
    ['L I S T O F TA B L E S', 'heading'],
    ['B D A C C A B D', 'paragraph'],
    ['F G H I J K', 'paragraph'],
    ['A B', 'paragraph'],
    ['II. WHY STUDY PSYCHOLOGY?', 'heading'],
    ['2. 假设 F (x) 是连续函数 f (x) 的一个原函数，则必有                       (', 'paragraph'],
    ['2. Methods (revised)', 'heading'],
    ['I. The first results', 'paragraph'],
    ['The results were consistent across all of the groups.', 'paragraph'],
  ])('%s in body type is a %s', (text, kind) => {
    expect(classifyLine(text, BODY.top, BODY.height, PAGE, 10)).toBe(kind);
  });

  test('a line taller than 2.8 % of the page is a heading up to 120 characters', () => {
    expect(classifyLine('2.3 methods', BODY.top, 29, PAGE, 10)).toBe('heading');
    expect(classifyLine('x'.repeat(120), BODY.top, 29, PAGE, 10)).toBe('heading');
    expect(classifyLine('x'.repeat(121), BODY.top, 29, PAGE, 10)).toBe('paragraph');
  });

  // A slide is 272 points high: its body lines, 10.4 points, are taller than 2.8 % of it.
  test.each([
    ['a body line on a slide whose titles are larger', { line: 10.4, body: 10.4, largest: 13.6 }, 'paragraph'],
    ['a body line on a slide with nothing larger', { line: 10.4, body: 10.4, largest: 10.4 }, 'heading'],
    ['a title line on a cover whose text is all display type', { line: 20, body: 20, largest: 36 }, 'heading'],
    ['a line without the page’s sizes', undefined, 'heading'],
  ])('a tall line: %s is a %s', (_, sizes, kind) => {
    expect(classifyLine('orientações gerais', 76, 10.4, 272, 10.4, sizes)).toBe(kind);
  });

  test.each([
    ['small line low on the page', 890, 8, 10, 'footnote'],
    ['without a median', 890, 8, undefined, 'footnote'],
    ['not smaller than 0.9 × the median', 890, 9, 10, 'paragraph'],
    ['above the bottom 12 %', 880, 8, 10, 'paragraph'],
    ['as tall as 2.5 % of the page', 890, 25, 30, 'paragraph'],
  ])('footnote zone: %s', (_, top, height, median, kind) => {
    expect(classifyLine('a note on the source', top, height, PAGE, median)).toBe(kind);
  });
});

describe('isNumberedHeadingText', () => {
  test.each([
    ['2 | Measures', true],
    ['3.1 Scope', true],
    ['Chapter 12 Results', true],
    ['第三章 方法', true],
    ['12', true],
    ['7 – Closing', true],
    ['123 Main Street', false],
    ['Measures of outcome', false],
  ])('%s → %s', (text, expected) => expect(isNumberedHeadingText(text)).toBe(expected));
});

describe('alphabeticWordCount', () => {
  test.each([
    ['五個中文字', 3],
    ['五個中文字 big data', 5],
    ['a 1 b', 0],
    ['the quick brown fox', 4],
    ['ひらがなとカタカナ', 5],
  ])('%s counts %d', (text, count) => expect(alphabeticWordCount(text)).toBe(count));
});

describe('relabelHeadingOnlyPage', () => {
  const sixWords = 'This preface is set in display type';
  test('three large-type prose lines and no paragraph become paragraphs', () => {
    const lines = [sixWords, sixWords, sixWords].map((text) => ({ kind: 'heading' as const, text }));
    expect(relabelHeadingOnlyPage(lines)).toEqual(['paragraph', 'paragraph', 'paragraph']);
  });

  test('numbered and short headings stay headings', () => {
    const lines = [
      { kind: 'heading' as const, text: '2 | Measures of the outcome in this study' },
      { kind: 'heading' as const, text: '3.1 Scope of this whole long review here' },
      { kind: 'heading' as const, text: 'Results' },
      { kind: 'heading' as const, text: sixWords },
      { kind: 'caption' as const, text: 'Figure 1 something' },
    ];
    expect(relabelHeadingOnlyPage(lines)).toEqual(['heading', 'heading', 'heading', 'paragraph', 'caption']);
  });

  test.each([
    ['fewer than 3 headings', ['heading', 'heading', 'footnote']],
    ['a paragraph on the page', ['heading', 'heading', 'heading', 'paragraph']],
  ] as const)('a page with %s is unchanged', (_, kinds) => {
    const lines = kinds.map((kind) => ({ kind, text: sixWords }));
    expect(relabelHeadingOnlyPage(lines)).toEqual([...kinds]);
  });
});
