import { describe, expect, test } from 'vitest';
import { listingTexts } from './listingLines';
import type { PageTextLine } from './pageTextLines';

const CODE_SIZE = 9;
const CHAR = 4.8;
const PITCH = 11;

/** A line of a page, set in a monospaced face unless told otherwise. */
function line(text: string, left: number, row: number, { size = CODE_SIZE, preformatted = true } = {}): PageTextLine {
  const bottom = 100 + row * PITCH;
  const box = { left, top: bottom - size, right: left + text.length * CHAR, bottom };
  return { text, page: box, reading: box, framePageHeight: 800, size, preformatted, characterWidth: preformatted ? CHAR : 0 };
}

const number = (value: number, row: number, left = 40) => line(String(value), left, row, { size: 5 });
const CODE = ['function addTo(a, n) {', 'for (;;)', 'return a;', '}'];
const INDENT = [0, 2, 2, 0];
const code = (row: number, at = row) => line(CODE[row], 60 + INDENT[row] * CHAR, at);
const EXPECTED = ['function addTo(a, n) {', '  for (;;)', '  return a;', '}'];

/** The listing's texts in the order of its lines, lines dropped left out. */
function read(lines: PageTextLine[]): string[] {
  const texts = listingTexts(lines);
  return lines.flatMap((_, index) => {
    const text = texts.get(index);
    return text === null || text === undefined ? [] : [text];
  });
}

describe('listingTexts', () => {
  test.each([
    ['numbers after their code in reading order', () => CODE.flatMap((_, row) => [code(row), number(row + 1, row)])],
    ['numbers before their code', () => CODE.flatMap((_, row) => [number(row + 1, row), code(row)])],
    ['numbers read apart, as a column of their own', () => [...CODE.map((_, row) => number(row + 1, row)), ...CODE.map((_, row) => code(row))]],
    ['numbers written into the lines', () => CODE.map((_, row) => line(`${row + 1} ${' '.repeat(INDENT[row])}${CODE[row]}`, 40, row))],
    ['no numbers', () => CODE.map((_, row) => code(row))],
    ['numbers set small in the body face', () => CODE.flatMap((_, row) => [line(String(row + 1), 40, row, { size: 5, preformatted: false }), code(row)])],
  ])('%s: the code keeps its indentation and loses the numbers', (_, lines) => {
    expect(read(lines())).toEqual(EXPECTED);
  });

  test('only every fifth line numbered: the numbers still go', () => {
    const lines = [...Array(10).keys()].flatMap((row) => [
      line(`x${row} = ${row};`, 60, row),
      ...(row % 5 === 4 ? [number(row + 1, row)] : []),
    ]);
    expect(read(lines)).toEqual([...Array(10).keys()].map((row) => `x${row} = ${row};`));
  });

  test('two listings one under the other each number from 1', () => {
    const first = CODE.flatMap((_, row) => [code(row), number(row + 1, row)]);
    const second = CODE.flatMap((_, row) => [code(row, row + 10), number(row + 1, row + 10)]);
    expect(read([...first, ...second])).toEqual([...EXPECTED, ...EXPECTED]);
  });

  test('numbers of a monospaced table that do not rise stay: they are its cells', () => {
    const lines = [5, 3, 9].flatMap((value, row) => [number(value, row), line(`item ${row}`, 60, row)]);
    expect(read(lines).map((text) => text.trim())).toEqual(['5', 'item 0', '3', 'item 1', '9', 'item 2']);
  });

  test('a number beside prose is not a listing number', () => {
    const lines = [number(1, 0), line('A line of prose beside it.', 60, 0, { size: 10, preformatted: false })];
    expect(listingTexts(lines).get(0)).toBe('1');
  });

  // Documented code: a listing of one line between listings numbered on from one another.
  const prose = (text: string, row: number, left = 60) => line(text, left, row, { size: 10, preformatted: false });
  const GL = '420 \\providecommand{\\gl}';
  test.each([
    ['carries on the numbering of the listing before it', [line('418 )%', 40, 0), line('419 }', 40, 1), prose('Some words.', 2), line(GL, 40, 3)], 3, '\\providecommand{\\gl}'],
    ['is followed by the numbering of the listing after it', [line(GL, 40, 0), prose('Some words.', 1), line('421 {', 40, 2), line('422 }', 40, 3)], 0, '\\providecommand{\\gl}'],
    ['stands between listings of other numbers', [line('12 a', 40, 0), line('13 b', 40, 1), prose('Some words.', 2), line(GL, 40, 3)], 3, GL],
    ['stands alone on the page', [prose('Some words.', 0), line(GL, 40, 1)], 1, GL],
  ])('a one-line listing that %s', (_, lines, index, expected) => {
    expect(listingTexts(lines).get(index)?.trim()).toBe(expected);
  });

  test('a number alone between numbered lines is a blank line of the listing', () => {
    const lines = [line('41 a = 1;', 40, 0), line('42', 40, 1, { size: 5, preformatted: false }), line('43 b = 2;', 40, 2)];
    expect(read(lines)).toEqual(['a = 1;', ' ', 'b = 2;']);
  });

  const lone = (row: number) => line('43', 40, row, { size: 5, preformatted: false });
  test.each([
    ['under its last line, alone on its row, is its closing blank line, left out', [lone(2), prose('Some words.', 3)], null],
    ['with text beside it on its row numbers that text: no listing line', [lone(2), prose('default = {x},', 2)], undefined],
    ['standing off below it is no line of it', [lone(4), prose('Some words.', 5)], undefined],
  ])('a number alone that carries on a listing’s numbering %s', (_, after, expected) => {
    const lines = [line('41 a = 1;', 40, 0), line('42 b = 2;', 40, 1), ...after];
    expect(listingTexts(lines).get(2)).toBe(expected);
    expect(read(lines).slice(0, 2)).toEqual(['a = 1;', 'b = 2;']);
  });

  test('a name set in the margin over a one-line listing stays apart from it, which loses its number', () => {
    const lines = [line('419 }', 40, 0), { ...line('\\gl', 20, 1), marginLabel: true }, line('420 \\providecommand{\\gl}', 40, 2)];
    expect(read(lines).map((text) => text.trim())).toEqual(['}', '\\gl', '\\providecommand{\\gl}']);
  });

  const FULL = 'A line of prose that runs to the edge of its column, Default:';
  test.each([
    ['under a prose line that fills its column is a word of the paragraph', FULL, false],
    ['under a prose line that stops short is a listing', 'A short line:', true],
    ['under a short line that breaks off after a comma, ending its run of names, is the run’s end', '4. Support for \\section*{}, \\problem*{},', false],
  ])('a lone line of code %s', (_, above, isListing) => {
    const lines = [prose(FULL, 0), prose(above, 1), line('false.', 70, 2)];
    expect(listingTexts(lines).has(2)).toBe(isListing);
  });

  // A description list whose terms are set in the face of code, each read with its item's text on its row.
  const TERMS = ['nty', 'nyt', 'none'];
  const ITEMS = ['(default) Sort by name, title, year', 'Sort by name, year, title', 'No sorting at all, entries are processed in the order of their citation'];
  test.each<[string, PageTextLine[], boolean]>([
    ['beside items whose terms line up is a term', TERMS.flatMap((term, row) => [line(term, 60, row), prose(ITEMS[row], row, 100)]), false],
    ['beside an item whose text runs on under itself is a term', [line('none', 60, 0), prose(ITEMS[2], 0, 100), prose('in the order of their citation', 1, 100)], false],
    ['beside one line of text, no item around it, is a listing', [line('none', 60, 0), prose(ITEMS[2], 0, 100)], true],
    ['beside a note set flush right on its row is a listing', [line('extraskip = <length>', 60, 0), prose('(initially \\smallskipamount)', 0, 400), prose('If a substructure is followed by a break', 1, 84)], true],
    ['beside what it gives, after an arrow, is a listing', [line('\\citet{key}', 60, 0), prose('⇒ Knuth [1]', 0, 130), line('\\citep{key}', 60, 1), prose('⇒ (Knuth, 1984)', 1, 130)], true],
  ])('a lone line of code %s', (_, lines, isListing) => {
    expect(listingTexts(lines).has(0)).toBe(isListing);
  });

  // A reference's web address set in the face of code and broken over lines.
  const REFERENCE = '[1] Adobe Systems, PDF Reference (2006).';
  test.each<[string, PageTextLine[], boolean]>([
    ['opening under the reference', [prose(REFERENCE, 0), line('http://www.adobe.com/devnet/', 70, 1), line('pdfs/reference.pdf.', 70, 2)], false],
    ['opening at the end of the reference’s line', [prose('[2] The pdfmark Reference (2006). http:', 0), line('//www.adobe.com/pdfs/', 70, 1), line('pdfmark.pdf.', 70, 2)], false],
    [
      'opening beside the reference on its stretched row',
      [prose('[2] J. Bezos, Ortotipografía,', 0), line('http://www.', 250, 0), line('texytipografia.com/ortomatem.pdf', 70, 1)],
      false,
    ],
    ['under a line that does not open one', [prose('Load the package with', 0), line('\\usepackage{hyperref}', 70, 1)], true],
    ['of several words', [prose(REFERENCE, 0), line('http://www.adobe.com/ and more', 70, 1)], true],
  ])('a web address in the face of code %s', (_, lines, isListing) => {
    // A full line above sets the column's measure: the line before the code stops short of it.
    expect(listingTexts([prose(FULL, -1), ...lines]).has(2)).toBe(isListing);
  });

  test('a figure’s number on the row of a web address in prose stays the figure’s', () => {
    const lines = [line('1234', 20, 1), prose(REFERENCE, 0, 140), line('http://www.adobe.com/devnet/', 140, 1)];
    expect(listingTexts(lines).size).toBe(0);
  });

  // What each line of code gives, set beside it in the body face and read apart by the text layer.
  const CITES = ['\\cite{key}', '\\citet{key}', '\\cite[42]{key}'];
  const GIVES = ['⇒ [1]', '⇒ Knuth [1]', '⇒ [1], p. 42'];
  const cites = (at: (row: number) => number = (row) => row) => CITES.map((text, row) => line(text, 60, at(row)));
  const gives = (left = 160, texts = GIVES) => texts.map((text, row) => prose(text, row, left));
  test.each<[string, PageTextLine[], string[]]>([
    ['on every row, in a column of its own, is read on its row', [...cites(), ...gives()], CITES.map((code, row) => `${code.padEnd(21)}${GIVES[row]}`)],
    ['missing on a row stays apart', [...cites(), ...gives().slice(0, 2)], [...CITES, ...GIVES.slice(0, 2)]],
    ['in a column that runs on under the listing stays apart', [...cites(), ...gives(), prose('more of the column', 3, 160)], [...CITES, ...GIVES, 'more of the column']],
    ['as long lines ending at one edge (a column of prose) stays apart', [...cites(), ...gives(160, ['A line of prose beside', 'the listing, justified', 'to its column’s edge.'])], [...CITES, 'A line of prose beside', 'the listing, justified', 'to its column’s edge.']],
  ])('a result beside code %s', (_, lines, expected) => {
    const texts = listingTexts(lines);
    expect(lines.flatMap((row, index) => (texts.has(index) ? (texts.get(index) === null ? [] : [texts.get(index)!]) : [row.text]))).toEqual(expected);
  });

  test('results the text layer reads row by row amid the code, one row holding the start of its own, are read on their rows', () => {
    const rows = CITES.flatMap((text, row) => [line(text, 60, row), prose('⇒', row, 160), prose(GIVES[row].slice(2), row, 175)]);
    const lines = [...rows, prose('[1-2]', 3, 175), line(`${'\\cite{key,another}'.padEnd(20)}⇒`, 60, 3)];
    expect(read(lines)).toEqual([...CITES.map((code, row) => `${code.padEnd(21)}${GIVES[row]}`), '\\cite{key,another}  ⇒   [1-2]']);
  });

  // A last row whose result is longer than its code is set mostly in the face of prose.
  const longResult = (row: number) => ({ ...prose('\\citep{key,other} ⇒ (Knuth, 1984; Lamport, 1994)', row), opensWithCode: true });
  test.each([
    ['at the listing’s pitch is its last row', 3, true],
    ['set off below it is a line of its own', 4, false],
  ])('a line opening with code under a listing %s', (_, row, isListing) => {
    const lines = [...cites(), ...gives(), longResult(row)];
    expect(listingTexts(lines).has(lines.length - 1)).toBe(isListing);
  });

  // An item's text runs into an option's code, which wraps onto a line of its own.
  const ITEM = '• geometry - by default, this is set';
  const intoCode = (opensWithProse: boolean) => ({ ...line('to \\geometry{top = 2.5cm,', 70, 1), ...(opensWithProse ? { opensWithProse } : {}) });
  test.each([
    ['opening with a word of the sentence under its unfinished line is the sentence’s', prose(ITEM, 0), true, false],
    ['under the indented first line of its paragraph is the sentence’s', prose('Many packages are available, for instance,', 0, 84), true, false],
    ['under a line that leads into it with a colon is a listing', prose('The options are set so:', 0), true, true],
    ['opening in its own face is a listing', prose(ITEM, 0), false, true],
  ])('code over two lines %s', (_, above, opensWithProse, isListing) => {
    const lines = [above, intoCode(opensWithProse), line('bottom = 2.5cm}', 70, 2)];
    expect([listingTexts(lines).has(1), listingTexts(lines).has(2)]).toEqual([isListing, isListing]);
  });

  // Documented code: guard lines set in the body face open, close or keep the code's lines.
  const guard = (text: string, row: number) => line(text, 40, row, { preformatted: false });
  test.each([
    [
      'open and close numbered code, one keeping a line of code of its own',
      [prose('We first set up the options.', 0), guard('1 〈∗cls〉', 1), line('2 \\newif\\ifpartB', 40, 2), line('3   \\partBfalse', 40, 3), guard('4 〈/cls〉', 4), guard('5 〈cls | reporting〉\\ProcessOptions', 5), prose('Then we load the packages.', 6)],
      [undefined, '〈∗cls〉', '\\newif\\ifpartB', '  \\partBfalse', '〈/cls〉', '〈cls | reporting〉\\ProcessOptions', undefined],
    ],
    [
      'close a listing at the foot of the page',
      [line('40 \\def\\a{}', 40, 0), guard('41 〈/reporting〉', 1)],
      ['\\def\\a{}', '〈/reporting〉'],
    ],
    ['open code without line numbers', [guard('〈∗lua〉', 0), line('local a = 1', 60, 1)], ['〈∗lua〉', 'local a = 1']],
    [
      'keep a definition’s first line, its body indented as far as from the code of the piece before',
      [guard('〈∗sty〉', 0), line('\\def\\a{}', 60, 1), prose('Then the dots.', 2), guard('〈tex〉\\def\\b{%', 3), line('\\mathinner{}}%', 60 + 2 * CHAR, 4)],
      ['〈∗sty〉', '\\def\\a{}', undefined, '〈tex〉\\def\\b{%', '  \\mathinner{}}%'],
    ],
    ['with its number set close against it', [guard('4〈+package〉[1999/03/10 v2.0]', 0), line('5 \\relax', 40, 1)], ['〈+package〉[1999/03/10 v2.0]', '\\relax']],
    [
      'alone between prose, numbered, closing a block',
      [line('34 \\def\\b{}', 40, 0), prose('The keys are set.', 1), guard('35 〈/pdata〉', 2), prose('and now the ones for the report', 3)],
      ['\\def\\b{}', undefined, '〈/pdata〉', undefined],
    ],
    [
      'alone between prose, without a number',
      [line('\\def\\b{}', 40, 0), prose('The keys are set.', 1), guard('〈∗pdata〉', 2), prose('and now the ones for the report', 3)],
      ['\\def\\b{}', undefined, undefined, undefined],
    ],
    ['a prose line under code that opens with a name in angle brackets', [line('\\setkeys{x}{a=b}', 40, 0), guard('〈key〉 is the name of the key.', 1)], ['\\setkeys{x}{a=b}', undefined]],
  ])('guard lines %s', (_, lines, expected) => {
    const texts = listingTexts(lines);
    expect(lines.map((_, index) => texts.get(index))).toEqual(expected);
  });

  // A value aligned under the values above it stands so far right of its key that the line reader parts the row.
  const VALUE_AT = 60 + 15 * CHAR;
  test.each<[string, PageTextLine[], string[]]>([
    [
      'parted at wide spaces is read as one row, each piece at its column',
      [line('Scale', 60, 0), line('= {0.9},', VALUE_AT, 0), line('Extension', 60, 1), line('= .ttf,', VALUE_AT, 1), line('BoldItalicFont = *-Bold,', 60, 2)],
      ['Scale          = {0.9},', 'Extension      = .ttf,', 'BoldItalicFont = *-Bold,'],
    ],
    [
      'with text in a face of prose amid its code takes the text in, within the listing’s width',
      [line('\\windowsname  →', 60, 0), line('\\linuxname', 60, 1), prose('→', 1, 60 + 14 * CHAR), line('\\cygwinname', 60, 2), prose('→', 2, 60 + 14 * CHAR)],
      ['\\windowsname  →', '\\linuxname    →', '\\cygwinname   →'],
    ],
    [
      'beside a line of prose that runs on past the listing leaves the prose apart',
      [line('\\def\\a{1}', 60, 0), line('\\uline', 20, 1), prose('\\uline has an optional argument to set the colour of the line.', 1, 60), line('\\def\\b{2}', 60, 3)],
      ['\\def\\a{1}', '\\uline', '\\def\\b{2}'],
    ],
    [
      'of a table of code, parted at a gutter no line crosses, keeps its cells apart',
      [line('eucal', 60, 0), line('\\mathcal', 120, 0), line('eufrak', 60, 1), line('\\mathfrak', 120, 1)],
      ['eucal', '\\mathcal', 'eufrak', '\\mathfrak'],
    ],
    [
      'of two listings side by side, read column by column, stays in its column',
      [line('a = 1;', 60, 0), line('b = 2;', 60, 1), line('c = 3;', 300, 0), line('d = 4;', 300, 1)],
      ['a = 1;', 'b = 2;', 'c = 3;', 'd = 4;'],
    ],
  ])('a listing row %s', (_, lines, expected) => {
    expect(read(lines).map((text) => text.trim())).toEqual(expected);
  });

  test('a listing of 50,000 lines is read in one pass', () => {
    const lines = Array.from({ length: 50_000 }, (_, row) => line(`x${row} = ${row % 7};`, 60 + (row % 3) * CHAR, row));
    const texts = listingTexts(lines);
    expect(texts.size).toBe(50_000);
    expect(texts.get(1)).toBe(' x1 = 1;');
  });
});
