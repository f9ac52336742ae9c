import { describe, expect, test } from 'vitest';
import {
  partitionCitationBlocks,
  partitionFrontMatterBlocks,
  partitionTableBlocks,
  triagePageBlocks,
} from './pageTriage';
import { textBlocks } from '../testing/blockFixtures';

const PROSE =
  'The committee reviewed every study that met the criteria and found that the evidence supported the change in practice.';
const PROSE_30 =
  'This paragraph of plain prose has thirty words in it so that it counts as long prose and carries on for a while before it finally comes to an end here today.';
const citation = (i: number) => `Smith J${i}, Jones K. A study of things. Lancet 20${10 + (i % 10)};3${i}:10–20.`;
const texts = (blocks: ReadonlyArray<{ text: string }>) => blocks.map((b) => b.text);

describe('partitions', () => {
  test('a reference split over two blocks is withheld whole; prose stops the carry-over', () => {
    const blocks = textBlocks(['References', citation(1), 'Accessed 3 May 2020.', PROSE_30]);
    const { kept, withheld } = partitionCitationBlocks(blocks);
    expect(texts(withheld)).toEqual(['References', citation(1), 'Accessed 3 May 2020.']);
    expect(texts(kept)).toEqual([PROSE_30]);
  });

  test('a continuation after a dash is withheld however long', () => {
    const blocks = textBlocks([`${citation(1)} See also –`, PROSE_30]);
    expect(partitionCitationBlocks(blocks).withheld).toHaveLength(2);
  });

  test('a front-matter page withholds copyright, bylines and affiliations but not long prose', () => {
    const paragraph = `${PROSE_30} It goes on for ten more words about the book and its aims.`;
    const blocks = textBlocks([
      '© 2021 The Authors',
      'Jane A. Smith, Karl van der Berg & Li Wei',
      'Department of Medicine, University of Somewhere',
      'Chapter 3',
      '12',
      paragraph,
    ]);
    const { kept, withheld } = partitionFrontMatterBlocks(blocks);
    expect(texts(kept)).toEqual([paragraph]);
    expect(withheld).toHaveLength(5);
  });

  test('without a copyright line nothing is front matter', () => {
    const blocks = textBlocks(['Jane A. Smith, Karl van der Berg & Li Wei', 'Chapter 3']);
    expect(partitionFrontMatterBlocks(blocks).withheld).toEqual([]);
  });

  test.each([
    ['one block after the caption is not a body', ['Table 1 Outcomes', '12.5', PROSE], []],
    ['two blocks before the next prose are the body', ['Table 1 Outcomes', '12.5', '13.1', PROSE], ['12.5', '13.1']],
    ['a figure caption ends the body', ['Table 1', '1', '2', 'Figure 2 Map', '3'], ['1', '2']],
  ])('%s', (_, input, body) => {
    const { kept, withheld } = partitionTableBlocks(textBlocks(input));
    expect(texts(withheld)).toEqual(body);
    expect(texts(kept)[0]).toBe(input[0]);
  });
});

describe('triagePageBlocks', () => {
  test('no blocks: source-only figure page', () => {
    expect(triagePageBlocks([])).toEqual({
      decision: 'source-only',
      reason: 'figure',
      notice: '本頁以原文呈現（圖表頁）',
      blocks: [],
      withheldBlockIds: [],
    });
  });

  test('a prose page is translated whole', () => {
    const blocks = textBlocks([PROSE, PROSE_30]);
    expect(triagePageBlocks(blocks)).toEqual({
      decision: 'translate',
      reason: null,
      notice: null,
      blocks,
      withheldBlockIds: [],
    });
  });

  test.each([
    ['a scrambled text layer', [PROSE_30, `${'plain '.repeat(49)} theRiskOfStroke`]],
    ['a text layer of control characters', [PROSE_30, '\u0003\u0011\u0004\u0005'.repeat(40)]],
    ['a form whose leader dots come as lone marks', [PROSE_30, ...Array.from({ length: 44 }, (_, i) => (i % 2 === 0 ? 'Name of the applicant' : '.'))]],
  ])('%s is a figure page, sent nowhere', (_, texts) => {
    const blocks = textBlocks(texts);
    const result = triagePageBlocks(blocks);
    expect([result.decision, result.reason]).toEqual(['source-only', 'figure']);
    expect(result.withheldBlockIds).toEqual(blocks.map((block) => block.blockId));
  });

  test.each([
    ['in a listing', (blocks: ReturnType<typeof textBlocks>) => blocks.map((block, i) => (i === 1 ? { ...block, kind: 'table' as const } : block))],
    ['as control words in prose', (blocks: ReturnType<typeof textBlocks>) => blocks.map((block, i) => (i === 1 ? { ...block, text: block.text.replace(/theRiskOfStroke/gu, '\\theRiskOfStroke') } : block))],
  ])('code names %s are no scrambled text layer', (_, asCode) => {
    const blocks = asCode(textBlocks([PROSE_30, `${'plain '.repeat(49)} theRiskOfStroke theRiskOfStroke`]));
    expect(triagePageBlocks(blocks).decision).toBe('translate');
  });

  test.each([
    [15, 20, 'source-only'],
    [12, 17, 'source-only'],
    [12, 18, 'translate'],
  ])('%d citation blocks among %d: %s', (citations, n, decision) => {
    const blocks = textBlocks([
      ...Array.from({ length: citations }, (_, i) => citation(i)),
      ...Array.from({ length: n - citations }, () => PROSE_30),
    ]);
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe(decision);
    if (decision === 'source-only') expect(result.reason).toBe('references');
  });

  test('11 of 12 citation blocks with prose go on to the later rules and translate the prose', () => {
    const blocks = textBlocks([...Array.from({ length: 11 }, (_, i) => citation(i)), PROSE_30]);
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual([PROSE_30]);
    expect(result.withheldBlockIds).toHaveLength(11);
  });

  test('a table body after its caption is withheld and the caption translated', () => {
    const blocks = textBlocks([PROSE_30, 'Table 2 Baseline characteristics', '12.5', '13.1', PROSE_30]);
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual([PROSE_30, 'Table 2 Baseline characteristics', PROSE_30]);
    expect(result.withheldBlockIds).toEqual(['b2', 'b3']);
  });

  test('a textbook Key Terms page of short definitions is translated', () => {
    const definitions = Array.from({ length: 5 }, (_, i) => `term ${i} the name given to one of the parts of a cell`);
    const result = triagePageBlocks(textBlocks(['Key Terms', ...definitions]));
    expect(result.decision).toBe('translate');
    expect(result.blocks).toHaveLength(6);
  });

  // Numbered section titles of three words or fewer count as bare cells; only the outline's own
  // heading tells the opener from a table page. When figure detection takes that heading as the
  // content of the outline's tinted box, the page is kept as a table page.
  test.each([
    ['with its "Chapter Outline" heading, is translated', ['Chapter Outline'], 'translate', null],
    ['without it, is kept as a table page', [], 'source-only', 'tabular'],
  ])('a chapter opener listing its sections, %s', (_, outlineHeading, decision, reason) => {
    const opener = [
      '1 Introduction to Psychology',
      'Figure 1.1 Psychology is the scientific study of mind and behavior. (credit "background": modification of work by Nattachai Noogure; credit "top left": modification of work by Peter Shanks)',
      ...outlineHeading,
      '1.1 What Is Psychology?',
      '1.2 History of Psychology',
      '1.3 Contemporary Psychology',
      '1.4 Careers in Psychology',
      PROSE_30,
    ];
    expect(triagePageBlocks(textBlocks(opener))).toMatchObject({ decision, reason });
  });

  test('a page of numeric cells under Table 2 with a 25-word note is salvaged', () => {
    const note =
      'Note that the values in this table are means with standard deviations measured at the start of the trial across all of the sites taking part.';
    const cells = ['12.5', '13.1', '8.4', '9.9', '10.0', '11.2'];
    const result = triagePageBlocks(textBlocks(['Table 2', ...cells, note]));
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual(['Table 2', note]);
    expect(result.withheldBlockIds).toEqual(['b1', 'b2', 'b3', 'b4', 'b5', 'b6']);
  });

  // A short paper's page: its title and short paragraphs among a plot's tick labels and a table's
  // cells, some of them set in bold or as sentences.
  test('a salvaged page of cells keeps the headings and short sentences of its body', () => {
    const blocks = [
      { blockId: 'title', text: 'Sample Document Using the Class', kind: 'heading' },
      { blockId: 'section', text: 'Method', kind: 'heading' },
      { blockId: 'long', text: PROSE, kind: 'paragraph' },
      { blockId: 'short', text: 'Everyone should be impressed.', kind: 'paragraph' },
      { blockId: 'tick', text: '0 20', kind: 'paragraph' },
      { blockId: 'axis', text: 'x', kind: 'paragraph' },
      { blockId: 'bold', text: 'KEY', kind: 'heading' },
      { blockId: 'caption', text: 'Table 1', kind: 'caption' },
      { blockId: 'head', text: 'Distribution type', kind: 'heading' },
      ...['Onset Coda', '100 0', '80 20', 'Not reported here.'].map((text, i) => ({ blockId: `cell${i}`, text, kind: 'paragraph' })),
    ];
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe('translate');
    expect(result.blocks.map((block) => block.blockId)).toEqual(['title', 'section', 'long', 'short', 'caption']);
  });

  test('a page of cells without a table caption is a tabular source-only page', () => {
    const result = triagePageBlocks(textBlocks(['12.5', '13.1', '8.4', '9.9']));
    expect(result).toMatchObject({ decision: 'source-only', reason: 'tabular', notice: '本頁以原文呈現（表格頁）' });
  });

  test('a page of short labels is a figure page only where a figure was found on it', () => {
    const labels = textBlocks(['Left ventricle', 'Right atrium', 'Aorta']);
    expect(triagePageBlocks(labels, { hasFigure: true })).toMatchObject({ decision: 'source-only', reason: 'figure' });
    expect(triagePageBlocks(labels)).toMatchObject({ decision: 'source-only', reason: 'tabular' });
  });

  // A page of typeset examples beside a shaded box (the figure), then a section's paragraph.
  test.each<[string, string, string]>([
    ['a paragraph of the body', PROSE_30 + ' ' + PROSE, 'translate'],
    ['a short sentence', PROSE, 'source-only'],
  ])('short examples beside a figure and %s: %s', (_, paragraph, decision) => {
    const blocks = [
      ...['(10) one', 'a. eins', 'b. una', '(11) two', 'a. zwei'].map((text, i) => ({ blockId: `e${i}`, text, kind: 'paragraph' })),
      { blockId: 'h', text: '6 The environments exe and xlist', kind: 'heading' },
      { blockId: 'p', text: paragraph, kind: 'paragraph' },
    ];
    expect(triagePageBlocks(blocks, { hasFigure: true }).decision).toBe(decision);
  });

  test('short sentences among listings are translated on a page where a figure was found', () => {
    const blocks = [
      { blockId: 'h', text: '30.5.8 prstab', kind: 'heading' },
      { blockId: 'p', text: 'There is no code specific to prstab.', kind: 'paragraph' },
      { blockId: 'l', text: '\\def\\rtx@apsprstab{%', kind: 'table' },
      { blockId: 'q', text: 'If this option has been selected, we read in the code from the file apsrmp.rtx.', kind: 'paragraph' },
    ];
    const result = triagePageBlocks(blocks, { hasFigure: true });
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual(['30.5.8 prstab', 'There is no code specific to prstab.', blocks[3].text]);
  });

  test.each([
    ['a part title with its folio', [['Part I', 'heading'], ['Foundations of Psychology', 'heading'], ['1', 'paragraph']], ['Part I', 'Foundations of Psychology']],
    ['a single large word', [['Foundations', 'heading']], ['Foundations']],
  ])('a title page of headings alone is translated, not held as a table: %s', (_, entries, translated) => {
    const blocks = entries.map(([text, kind], i) => ({ blockId: `b${i}`, text, kind }));
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual(translated);
  });

  // A chapter's opening page of a thesis: its label and title, then a short paragraph or two.
  test.each<[string, Array<[string, string]>]>([
    ['a title and one short sentence', [['Chapter 1', 'heading'], ['Conclusions', 'heading'], ['We conclude that graduate students like coffee.', 'paragraph']]],
    [
      'numbered headings and a paragraph among short lines',
      [
        ['Chapter 1', 'heading'],
        ['Chapter 1', 'heading'],
        ['Here you type the text for the first chapter of your thesis.', 'paragraph'],
        ['5', 'paragraph'],
        ['Version of May 15, 2019– Created May 15, 2019 - 00:12', 'footnote'],
      ],
    ],
  ])('a chapter’s opening is translated, not held as a table: %s', (_, entries) => {
    const blocks = entries.map(([text, kind], i) => ({ blockId: `b${i}`, text, kind }));
    expect(triagePageBlocks(blocks).decision).toBe('translate');
  });

  // One passage of words, however short and however it ends, makes no rows of a table.
  test.each<[string, Array<[string, string]>, string]>([
    ['a dedication', [['to Delores', 'paragraph']], 'translate'],
    [
      'a chapter’s opening note',
      [['Kapitel 3', 'heading'], ['Projektbeispiele', 'heading'], ['Umfang: 5–6 Seiten (Umsetzung, grober Terminplan, Ergebnisse, Qualitätssicherungsmaßnahmen)', 'paragraph'], ['3', 'paragraph']],
      'translate',
    ],
    ['a title page', [['XLOP v 0.28', 'heading'], ['User Manual', 'heading'], ['Jean-Côme Charpentier November 11, 2020', 'paragraph']], 'translate'],
    ['a contents entry led by dots to its page', [['Contents', 'heading'], ['1 Introduction . . . . . . . . . . 3', 'paragraph']], 'source-only'],
    ['a cell of figures', [['Results', 'heading'], ['12.5 mg', 'paragraph']], 'source-only'],
    [
      'a table’s cells read as titles beside a passage',
      [['Marei Peischl LaTeX-Kurse und Support', 'paragraph'], ...['all', 'alle Einrichtungen', 'faculties', 'alle Fakultäten', 'fsimphy', 'Fachschaft Mathe-Physik'].map((text): [string, string] => [text, 'heading'])],
      'source-only',
    ],
  ])('a short page of %s', (_, entries, decision) => {
    const blocks = entries.map(([text, kind], i) => ({ blockId: `b${i}`, text, kind }));
    expect(triagePageBlocks(blocks).decision).toBe(decision);
  });

  test('short labels beside a heading still read as a table', () => {
    const blocks = [
      { blockId: 'h', text: 'Results', kind: 'heading' },
      ...textBlocks(['12.5', 'Left ventricle', '8.4']),
    ];
    expect(triagePageBlocks(blocks)).toMatchObject({ decision: 'source-only', reason: 'tabular' });
  });

  // A paper's last page: the paragraph reader sets the entries under "References" apart as notes.
  const entries: Array<[string, string]> = [
    ['Buck, Anne M., Richard C. Flagan and Betsy Coles Scholars’ Forum http://library.caltech.edu/forum', 'footnote'],
    ['Harnad, Stevan “Free at Last” D-Lib Magazine (December 1999) http://www.dlib.org/', 'footnote'],
    ['The Association of Research Libraries, New Systems of Scholarly Communication http://www.arl.org/', 'footnote'],
  ];
  test.each<[string, Array<[string, string]>, string, string[]]>([
    ['after the text, held back whole', [[PROSE_30, 'paragraph'], ['References', 'paragraph'], ...entries], 'translate', [PROSE_30]],
    [
      'up to an appendix read after it',
      [['References', 'heading'], ...entries, ['Appendix A. First Appendix', 'footnote'], [PROSE_30, 'footnote']],
      'translate',
      ['Appendix A. First Appendix', PROSE_30],
    ],
    ['alone on its page, a references page', [['References', 'heading'], ...entries], 'source-only', []],
  ])('a reference list with one entry a citation test knows, %s', (_, rows, decision, translated) => {
    const blocks = rows.map(([text, kind], i) => ({ blockId: `b${i}`, text, kind }));
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe(decision);
    expect(texts(result.blocks)).toEqual(translated);
  });

  test('a page that is only citations is a references page', () => {
    const result = triagePageBlocks(textBlocks([citation(1), citation(2)]));
    expect(result).toMatchObject({ decision: 'source-only', reason: 'references', notice: '本頁以原文呈現（參考文獻頁）' });
  });

  test('panel labels and shell commands are withheld; the prose is translated', () => {
    const blocks = textBlocks([PROSE_30, '(a)', PROSE, '(b)', '$ ls -la', '$ echo hello.']);
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual([PROSE_30, PROSE, '$ echo hello.']);
    expect(result.withheldBlockIds).toEqual(['b1', 'b3', 'b4']);
  });

  test('a listing is withheld as it stands; the prose around it is translated', () => {
    const blocks = [...textBlocks([PROSE_30, PROSE]), { blockId: 'listing', kind: 'table', text: 'def total(values):\n    return sum(values)' }];
    const result = triagePageBlocks(blocks);
    expect(result.decision).toBe('translate');
    expect(texts(result.blocks)).toEqual([PROSE_30, PROSE]);
    expect(result.withheldBlockIds).toEqual(['listing']);
  });

  test('withheld ids come in the order citations, front matter, labels, table bodies', () => {
    const blocks = textBlocks([
      '© 2020 The Authors',
      '(a)',
      'Table 1 Values',
      '1.0',
      '2.0',
      PROSE_30,
      citation(1),
    ]);
    expect(triagePageBlocks(blocks).withheldBlockIds).toEqual(['b6', 'b0', 'b1', 'b3', 'b4']);
  });
});
