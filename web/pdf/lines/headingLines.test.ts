import { describe, expect, test } from 'vitest';
import { headingKindsInContext, joinHeadingLines, type KindedLine } from './headingLines';
import type { LineKind } from './lineKinds';
import type { PageTextLine } from './pageTextLines';

const PAGE_HEIGHT = 792;
const BODY = 10;

function line(text: string, left: number, top: number, right: number, size = BODY): PageTextLine {
  const box = { left, top, right, bottom: top + size };
  return { text, page: box, reading: box, framePageHeight: PAGE_HEIGHT, size, preformatted: false, characterWidth: 0 };
}

/** A listing's line, set out left of the column where its numbers stand in the margin. */
function code(text: string, left: number, top: number): PageTextLine {
  return { ...line(text, left, top, left + 6 * text.length), preformatted: true, characterWidth: 6 };
}

/** Body lines of a column from x 49 to 300, 12 points apart, from `top`. */
function body(top: number, texts: readonly string[], { indent = false } = {}): PageTextLine[] {
  return texts.map((text, i) => line(text, i === 0 && indent ? 59 : 49, top + 12 * i, 300));
}

describe('headingKindsInContext', () => {
  const before = body(500, ['that have influenced psychology from Wundt and', 'James through today.']);
  const after = body(543 + 15, ['Wilhelm Wundt (1832–1920) was a German scientist who', 'was the first person to be referred to as a'], {
    indent: true,
  });

  test.each<[string, PageTextLine, PageTextLine[], LineKind]>([
    ['a lettered title set apart at the column edge', line('A. Wundt and Structuralism', 49, 543, 164), after, 'heading'],
    ['a Roman title set apart, centred in the column', line('IV. From Philosophy to a Science', 92, 543, 257), after, 'heading'],
    [
      'a lettered line with no room under it',
      line('A. Wundt and Structuralism', 49, 543, 164),
      body(555, ['Wilhelm Wundt was a German scientist who', 'was the first person to be referred to as a']),
      'paragraph',
    ],
    ['a numbered line ending as a sentence does', line('A. Wundt wrote this down.', 49, 543, 164), after, 'paragraph'],
    ['an indented numbered item', line('2. Studying gender differences', 70, 543, 200), after, 'paragraph'],
    ['a subsection named in lower case, as a manual names an option', line('30.5.7 per', 49, 543, 110), after, 'heading'],
    ['an appendix’s section in small capitals, lower case in the text layer', line('a.1 a section', 49, 543, 130), after, 'heading'],
    ['an appendix’s section', line('B.2 Proofs of the lemmas', 49, 543, 180), after, 'heading'],
    ['a line opening with a one-letter word', line('A Study of Wundt', 49, 543, 150), after, 'paragraph'],
  ])('%s', (_, title, below, kind) => {
    const lines = [...before, title, ...below];
    const kinds = headingKindsInContext(lines, lines.map(() => 'paragraph'), BODY);
    expect(kinds[before.length]).toBe(kind);
    expect(kinds.filter((k) => k === 'heading')).toHaveLength(kind === 'heading' ? 1 : 0);
  });

  test.each<[string, PageTextLine[], LineKind]>([
    [
      'a full line that carries on the sentence above is body text',
      body(190, ['OpenStax, licensed under the Creative Commons Attribution', '4.0 International License (access for free); the', 'Quillmere project set it in this layout and wrote']),
      'paragraph',
    ],
    [
      'a numbered heading under a sentence that ends stays a heading',
      [...body(190, ['and there was very little agreement.']), line('2.1 Methods', 49, 220, 110), ...body(240, ['A study of forty students in all.'])],
      'heading',
    ],
    [
      'a short numbered heading close under a label stays a heading',
      [line('Chapter Outline', 49, 190, 130), line('1.1 What Is Psychology?', 49, 202, 160), line('1.2 History of Psychology', 49, 214, 170)],
      'heading',
    ],
    [
      'a subsection title between listings set out into the margin',
      [code('}%', 29, 190), line('30.5.8 prstab', 49, 220, 120), ...body(240, ['There is no code specific to prstab.'])],
      'heading',
    ],
  ])('%s', (_, lines, kind) => {
    const guessed = lines.map((l) => (/^\d/u.test(l.text) ? 'heading' : 'paragraph') as LineKind);
    expect(headingKindsInContext(lines, guessed, BODY)[1]).toBe(kind);
  });

  // A journal sets its sections in small capitals a point smaller than its text, the Roman number
  // or letter a space or two before the title, which the text layer reads as a line of its own.
  describe('a section’s Roman number or letter read apart from its title on their row', () => {
    const SMALL = 9;
    test.each<[string, PageTextLine[], LineKind[]]>([
      ['a Roman number before a title in capitals', [line('VI.', 49, 543, 61, SMALL), line('CITATIONS AND REFERENCES', 71, 543, 209, SMALL), ...after], ['heading', 'heading']],
      ['a letter before a title', [line('A.', 49, 543, 58, SMALL), line('Using BibTeX', 68, 543, 124, SMALL), ...after], ['heading', 'heading']],
      ['a letter before a title, centred in the column together', [line('C.', 140, 543, 150, SMALL), line('Footnotes', 160, 543, 209, SMALL), ...after], ['heading', 'heading']],
      [
        'a letter before a line with no room under it',
        [line('A.', 49, 543, 58, SMALL), line('Using BibTeX', 68, 543, 124, SMALL), ...body(555, ['Wilhelm Wundt was a German scientist who', 'was the first person to be referred to as a'])],
        ['paragraph', 'paragraph'],
      ],
    ])('%s', (_, lines, kinds) => {
      const all = [...before, ...lines];
      const guessed = all.map((l) => (/^[A-Z ]{4,}$/u.test(l.text) ? 'heading' : 'paragraph') as LineKind);
      expect(headingKindsInContext(all, guessed, BODY).slice(before.length, before.length + 2)).toEqual(kinds);
    });
  });

  // A proceedings sets its sections a step larger than its 10-point text (11 points), short of the
  // type that makes a heading by its size alone.
  describe('a numbered title a step larger than the body', () => {
    const STEP = 11;
    const text = (top: number) => body(top, ['You may want to display math equations in three', 'distinct styles: inline, numbered or not.']);

    test.each<[string, PageTextLine[], LineKind[]]>([
      [
        'set apart under the text',
        [...body(500, ['of the three are discussed below.']), line('11 MATH EQUATIONS', 49, 525, 160, STEP), ...text(545)],
        ['paragraph', 'heading', 'paragraph', 'paragraph'],
      ],
      ['opening its column', [line('6 Recommendation', 49, 100, 160, STEP), ...text(120)], ['heading', 'paragraph', 'paragraph']],
      [
        'running on to a line under its title',
        [
          ...body(500, ['not found any compatibility problem.']),
          line('5 Some info from the internal documen-', 49, 525, 300, STEP),
          line('tation', 67, 538, 100, STEP),
          ...text(558),
        ],
        ['paragraph', 'heading', 'heading', 'paragraph', 'paragraph'],
      ],
      [
        'its number read apart from its title on their row',
        [line('3', 49, 100, 55, STEP), line('Test of sectioning (1st level)', 67, 100, 210, STEP), ...text(120)],
        ['heading', 'heading', 'paragraph', 'paragraph'],
      ],
      [
        'a contents entry in the body’s type, its number apart',
        [line('Contents', 49, 60, 150, 20), line('1', 49, 100, 55), line('General hints', 67, 100, 140), line('2', 49, 125, 55), line('Bibliography', 67, 125, 140)],
        ['heading', 'paragraph', 'paragraph', 'paragraph', 'paragraph'],
      ],
      [
        'a body line in that type with no room under it',
        [...body(500, ['of the three are discussed below.']), line('4 Technicalities of the format', 49, 525, 200, STEP), ...body(538, ['are given here.'])],
        ['paragraph', 'paragraph', 'paragraph'],
      ],
    ])('%s', (_, lines, kinds) => {
      const guessed = lines.map((l) => (l.size >= 20 ? 'heading' : 'paragraph') as LineKind);
      expect(headingKindsInContext(lines, guessed, BODY)).toEqual(kinds);
    });
  });

  // A title in the body's type set in a face of its own (bold "F2"), on a page whose one-line
  // paragraphs are parted by as much white space as the title is.
  describe('a title in a face of its own', () => {
    const BODY_FACE = 'F1';
    const set = (l: PageTextLine, face = BODY_FACE): PageTextLine => ({ ...l, face });
    const text = (top: number) =>
      [
        line('The package provides the list environment to set symbols.', 49, top, 300),
        line('Its optional argument sets the width of the labels.', 49, top + 12, 300),
        line('It is loaded in the preamble of the document.', 49, top + 30, 300),
      ].map((l) => set(l));
    const lines = (title: PageTextLine, above = text(100)) => [...above, title, ...text(title.reading.bottom + 8)];

    test.each<[string, PageTextLine[], number, LineKind]>([
      ['a bold title between paragraphs', lines(set(line('Nomenclature environment', 49, 158, 160), 'F2')), 3, 'heading'],
      ['a title with a colon and a number', lines(set(line('Aufgabe 5.1: Titelei', 49, 158, 130), 'F2')), 3, 'heading'],
      [
        'a centred title over a flush-left one, both in bold',
        [...text(100), set(line('Method', 158, 158, 191), 'F2'), set(line('Participants', 49, 176, 106), 'F2'), ...text(194)],
        3,
        'heading',
      ],
      ['a line in the body’s face', lines(set(line('Nomenclature environment', 49, 158, 160))), 3, 'paragraph'],
      ['a one-line sentence in italics', lines(set(line('Everyone should be impressed.', 49, 158, 180), 'F3')), 3, 'paragraph'],
      ['a line of keywords set smaller', lines(set(line('Keywords APA style', 49, 158, 150, 9), 'F2')), 3, 'paragraph'],
      ['a formula set apart', lines(set(line('E = mc', 150, 158, 190), 'F4')), 3, 'paragraph'],
      [
        'an author over an address',
        [...text(100), set(line('Falk Hanisch', 49, 158, 112), 'F2'), set(line('hanisch.latex@outlook.com', 49, 176, 180)), ...text(194)],
        3,
        'paragraph',
      ],
      [
        'an author over a date in the body’s face',
        [set(line('Marei Peischl', 49, 150, 112), 'F2'), set(line('Sommersemester 2042 – v3.29', 49, 190, 250)), ...text(230)],
        0,
        'paragraph',
      ],
    ])('%s', (_, page, index, kind) => {
      expect(headingKindsInContext(page, page.map(() => 'paragraph'), BODY, BODY_FACE)[index]).toBe(kind);
    });

    test('is not looked for where the source names no faces', () => {
      const page = lines(set(line('Nomenclature environment', 49, 158, 160), 'F2'));
      expect(headingKindsInContext(page, page.map(() => 'paragraph'), BODY)).not.toContain('heading');
    });
  });

  // A chapter's opening page: its label in the body's type over the title set large, the label
  // the only other text of the page.
  test.each<[string, PageTextLine, PageTextLine, LineKind]>([
    ['a label over a larger title at its left edge', line('Hoofdstuk 5', 49, 200, 130), line('Besluit', 49, 230, 120, 20), 'heading'],
    ['a label with a Roman number centred over a larger title', line('Kapitel III', 260, 200, 330), line('Zum Arbeiten mit LaTeX', 200, 230, 390, 20), 'heading'],
    ['a word and a number over a title of its own size', line('Hoofdstuk 5', 49, 200, 130), line('Besluit', 49, 215, 120, 10.2), 'paragraph'],
    ['a word and a number over a larger title set elsewhere', line('Hoofdstuk 5', 49, 200, 130), line('Besluit', 300, 230, 370, 20), 'paragraph'],
  ])('%s', (_, label, title, kind) => {
    expect(headingKindsInContext([label, title], ['paragraph', 'heading'], BODY)[0]).toBe(kind);
  });
});

describe('joinHeadingLines', () => {
  const heading = (l: PageTextLine): KindedLine => ({ line: l, kind: 'heading' });

  test.each<[string, KindedLine[], string[]]>([
    [
      'a centred title on two lines',
      [heading(line('Psychology as the Scientific Study of Mind and', 70, 47, 542, 24)), heading(line('Behavior', 262, 75, 350, 24))],
      ['Psychology as the Scientific Study of Mind and Behavior'],
    ],
    [
      'a centred last line read after the column under it',
      [
        heading(line('Psychology as the Scientific Study of Mind and', 70, 47, 542, 24)),
        { line: line('Ada Lindqvist', 123, 119, 188, 11), kind: 'paragraph' },
        heading(line('Behavior', 262, 75, 350, 24)),
      ],
      ['Psychology as the Scientific Study of Mind and Behavior', 'Ada Lindqvist'],
    ],
    [
      'a name on three lines, ragged right',
      [heading(line('The Study of', 100, 200, 250, 24)), heading(line('Mind and', 100, 228, 200, 24)), heading(line('Behavior', 100, 256, 190, 24))],
      ['The Study of Mind and Behavior'],
    ],
    [
      'a title on a title page set flush right on two lines',
      [heading(line('MINITION MANAGEMENT SAMPLE', 96, 295, 540, 26)), heading(line('PROJECT', 420, 327, 540, 26))],
      ['MINITION MANAGEMENT SAMPLE PROJECT'],
    ],
    [
      'a label over its title',
      [heading(line('Chapter 3', 100, 200, 200, 24)), heading(line('Renal Physiology', 100, 228, 300, 24))],
      ['Chapter 3', 'Renal Physiology'],
    ],
    [
      'a label bound to its title by a colon, the label read as body text',
      [{ line: line('ANNEX C:', 270, 53, 327, 13), kind: 'paragraph' }, heading(line('THE DILIGENT AUTHOR’S CHECKLIST', 184, 68, 411, 13))],
      ['ANNEX C: THE DILIGENT AUTHOR’S CHECKLIST'],
    ],
    [
      'a body line that ends with a colon over a heading',
      [{ line: line('The steps are as follows:', 270, 53, 327, 13), kind: 'paragraph' }, heading(line('STEP ONE', 184, 68, 411, 13))],
      ['The steps are as follows:', 'STEP ONE'],
    ],
    [
      'a part number over a title in larger type',
      [heading(line('Part I', 165, 218, 226, 21)), heading(line('Foundations of', 106, 245, 286, 25))],
      ['Part I', 'Foundations of'],
    ],
    [
      'a numbered title running on under its title, a word broken at its end',
      [heading(line('5 Some info from the internal documen-', 49, 525, 300, 11)), heading(line('tation', 67, 538, 100, 11))],
      ['5 Some info from the internal documentation'],
    ],
    [
      'a numbered list item whose sentence runs on under it',
      [heading(line('1. GNU make', 49, 525, 130, 11)), heading(line('users may simply run the make tool.', 67, 538, 250, 11))],
      ['1. GNU make', 'users may simply run the make tool.'],
    ],
    [
      'two headings far apart',
      [heading(line('Results', 100, 200, 200, 14)), heading(line('Discussion', 100, 240, 200, 14))],
      ['Results', 'Discussion'],
    ],
    [
      'a heading and the numbered one under it',
      [heading(line('Chapter Outline', 49, 190, 130, 12)), heading(line('1.1 What Is Psychology?', 49, 204, 160, 12))],
      ['Chapter Outline', '1.1 What Is Psychology?'],
    ],
    [
      'a heading and a body line in the same type',
      [heading(line('A Better Way', 100, 200, 300, 14)), { line: line('to read', 100, 216, 200, 14), kind: 'paragraph' }],
      ['A Better Way', 'to read'],
    ],
    [
      'a running head over a title',
      [heading(line('Journal of Reading', 100, 30, 300, 18)), heading(line('A Title', 100, 52, 200, 18))],
      ['Journal of Reading', 'A Title'],
    ],
  ])('%s', (_, entries, texts) => {
    expect(joinHeadingLines(entries).map((entry) => entry.line.text)).toEqual(texts);
  });

  test('a label joined to its title makes a heading', () => {
    const [joined] = joinHeadingLines([{ line: line('ANNEX C:', 270, 53, 327, 13), kind: 'paragraph' }, heading(line('CHECKLIST', 250, 68, 350, 13))]);
    expect(joined.kind).toBe('heading');
  });

  test('the joined line covers both lines', () => {
    const [joined] = joinHeadingLines([heading(line('A Long', 100, 200, 220, 24)), heading(line('Title', 120, 228, 200, 24))]);
    expect(joined.line.page).toEqual({ left: 100, top: 200, right: 220, bottom: 252 });
  });
});
