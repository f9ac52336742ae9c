import { Flow, PROSE } from './pageFixtures';
import { textWidth, type PageSpec, type TextSpec } from './pdfFixtures';

/**
 * Pages whose lines real files put together in awkward ways: drawing order, spacing, sizes
 * and overprint that the line assembly and the triage must read as a reader sees them.
 * Positions are from the top-left in points, as in `buildPdf`.
 */

/** Sets words one after another from x on one baseline, each with a one-space gap. */
async function words(text: string, x: number, y: number, size = 10): Promise<TextSpec[]> {
  const space = await textWidth(' ', size);
  const texts: TextSpec[] = [];
  for (const word of text.split(' ')) {
    texts.push({ text: word, x, y, size });
    x += (await textWidth(word, size)) + space;
  }
  return texts;
}

/** A sentence and a table row drawn word by word from the right, each word a hair lower than the one after it. */
export async function rightToLeftDrawnPage(): Promise<PageSpec> {
  const sentence = await words('The first word of this sentence is drawn last of all', 60, 100);
  const row = await words('Weight Height Pulse Pressure Volume Rate Rhythm', 60, 130);
  const lowered = (texts: TextSpec[]) => texts.map((text, index) => ({ ...text, y: text.y + (texts.length - index) * 0.05 })).reverse();
  return { texts: [...lowered(sentence), ...lowered(row)] };
}

/** A right-aligned label pair and a short centred title over two columns of prose. */
export async function titledTwoColumnPage(): Promise<PageSpec> {
  const labelSize = 8;
  const label = async (text: string, y: number): Promise<TextSpec> => ({ text, x: 535 - (await textWidth(text, labelSize)), y, size: labelSize });
  const title = 'Notes';
  const titleWidth = await textWidth(title, 14);
  const left = new Flow(110, 60, 220);
  const right = new Flow(110, 315, 220);
  await left.paragraph(PROSE[0]);
  await right.paragraph(PROSE[1]);
  return {
    texts: [
      await label('Preprint', 50),
      await label('Draft 2', 62),
      { text: title, x: 297.5 - titleWidth / 2, y: 90, size: 14 },
      ...left.texts,
      ...right.texts,
    ],
  };
}

/** Words separated by narrow space items (0.6 points) instead of gaps. */
export async function narrowSpacePage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  let x = 60;
  const parts = ['The', 'authority', "that's", 'given', 'here'];
  for (const [index, part] of parts.entries()) {
    texts.push({ text: part, x, y: 100, size: 10 });
    x += await textWidth(part, 10);
    if (index < parts.length - 1) {
      texts.push({ text: ' ', x, y: 100, size: 2 });
      x += 0.6;
    }
  }
  return { texts };
}

/** A 14-point heading at the top of the left column, 12 points short of the right column's first line. */
export async function headingAcrossGutterPage(): Promise<PageSpec> {
  const heading = 'Results of the Second Trial';
  const width = await textWidth(heading, 14);
  const gutter = 302;
  const left = new Flow(100, gutter - 12 - width, width);
  left.line(heading, { size: 14 });
  await left.paragraph(PROSE[0]);
  const right = new Flow(100 + 4, gutter, 220);
  await right.paragraph(PROSE[1]);
  return { texts: [...left.texts, ...right.texts] };
}

/** Prose whose symbols carry subscripts set 0.57 of their own height below the baseline. */
export async function deepSubscriptPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  const rows = [
    ['The rate of the first sample, written as r', 'a', ', grows with the dose that is given'],
    ['in each of the rounds, while the rate r', 'b', 'of the second sample stays nearly flat over'],
    ['the whole of the study, so that the ratio of r', 'a', 'to the other rate tells the two apart.'],
  ];
  for (const [row, [body, script, tail]] of rows.entries()) {
    const y = 100 + row * 12;
    const scriptX = 60 + (await textWidth(body, 10)) + 0.3;
    const tailX = scriptX + (await textWidth(script, 7)) + (tail.startsWith(',') ? 0.3 : 2.8);
    texts.push({ text: body, x: 60, y, size: 10 }, { text: script, x: scriptX, y: y + 0.57 * 7, size: 7 }, { text: tail, x: tailX, y, size: 10 });
  }
  return { texts };
}

/** A prose page with a table of type faces and four bullet sentences, and no figure. */
export async function fontTablePage(): Promise<PageSpec> {
  const flow = new Flow(80);
  flow.line('Type faces used in this book', { size: 12 }).gap(6);
  await flow.paragraph(PROSE[2]);
  const rows = [
    ['Body', 'Minion'],
    ['Headings', 'Myriad'],
    ['Captions', 'Myriad'],
    ['Code', 'Inconsolata'],
    ['Notes', 'Minion'],
    ['Tables', 'Myriad'],
    ['Index', 'Minion'],
    ['Cover', 'Futura'],
    ['Spine', 'Futura'],
    ['Folios', 'Minion'],
    ['Labels', 'Myriad'],
    ['Credits', 'Minion'],
  ];
  const cells: TextSpec[] = [];
  for (const [row, [name, face]] of rows.entries()) {
    cells.push({ text: name, x: 60, y: flow.y + 10, size: 10 }, { text: face, x: 260, y: flow.y + 10, size: 10 });
    flow.gap(20 + row * 3);
  }
  flow.gap(10);
  for (const bullet of [
    '• Body text is set in a face made for long reading.',
    '• Headings use a plain face so that they stand apart.',
    '• Captions are narrower so that they fit under figures.',
    '• Code keeps every character the same width as the next.',
  ]) {
    flow.line(bullet).gap(8);
  }
  return { texts: [...flow.texts, ...cells] };
}

/** An 18-point and a 14-point heading over 12-point body text. */
export async function largeHeadingPage(): Promise<PageSpec> {
  const flow = new Flow(80, 72, 450);
  flow.line('Abstract', { size: 18 });
  await flow.paragraph(`Dynamic languages ${PROSE[0]}`, { size: 12 });
  flow.line('Background', { size: 14 });
  await flow.paragraph(PROSE[1], { size: 12 });
  return { texts: flow.texts };
}

/** Text overprinted with an offset copy: glyph by glyph, and word by word. */
export async function offsetOverprintPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  let x = 60;
  for (const glyph of 'Test') {
    texts.push({ text: glyph, x, y: 100, size: 10 }, { text: glyph, x: x + 0.6, y: 100, size: 10 });
    x += await textWidth(glyph, 10);
  }
  const heading = await words('THE LAW OF THE LAND', 60, 130, 12);
  texts.push(...heading, ...heading.map((text) => ({ ...text, x: text.x + 1.2, y: text.y - 0.8 })));
  texts.push({ text: 'The body line stays as it is.', x: 60, y: 150, size: 10 });
  return { texts };
}

/** Accents drawn as glyphs of their own, as typesetting programs draw them, and ligatures. */
export async function drawnAccentsPage(): Promise<PageSpec> {
  const letters = await textWidth('na', 10);
  const accentWidth = await textWidth('\u00a8', 10);
  const i = await textWidth('i', 10);
  return {
    texts: [
      { text: 'A na\u00a8\u0131ve caf\u00b4e, a Rene\u00b4 and a ma\u02dcnana', x: 60, y: 100, size: 10, cjk: true },
      { text: 'the \ufb01ne \ufb02ow of o\ufb03ce work', x: 60, y: 120, size: 10, cjk: true },
      { text: 'na', x: 60, y: 140, size: 10 },
      { text: 'ive', x: 60 + letters, y: 140, size: 10 },
      { text: '\u00a8', x: 60 + letters + i / 2 - accentWidth / 2, y: 140, size: 10 },
      { text: 'stays', x: 60 + letters + 20, y: 140, size: 10 },
    ],
  };
}

/** The paragraphs of `twoPageEssay` as a reader should get them, in order, with the page's note after its body. */
export const ESSAY_KINDS = ['heading', 'paragraph', 'paragraph', 'footnote', 'paragraph', 'paragraph'];
export const ESSAY_PARAGRAPHS = [
  'On Trespass',
  'The smoke from the chimney next door rises over the hedge and drifts upwards.¹ For many years the neighbours said nothing about it, and nobody thought it was a matter for the law.',
  'Then the oak tree on the boundary began to lean over my garden, and its roots lifted the path. Do I have the right to banish it from my property? Am I allowed to cut it down, or must I ask the owner first and wait for the answer to come?',
  '1 For many years this was the custom of the valley, and it still is.',
  'The law has no answer for heavier-than-air machines that cross the hedge, nor for the self-propelled mowers that wander from one garden into the next one.',
  'A paragraph that ends the essay with a broken word, al-',
];

/**
 * A two-page essay as a book sets it: a paragraph that runs over the page break with its last
 * word broken by a hyphen, a note's reference mark in the text and the note at the foot of the
 * page, folios, and compounds broken at their own hyphens.
 */
export async function twoPageEssay(): Promise<PageSpec[]> {
  const first = new Flow(90);
  first.line('On Trespass', { size: 18 }).gap(8);
  const markLine = 'rises over the hedge and drifts upwards.';
  const markX = 60 + (await textWidth(markLine, 10));
  const mark: TextSpec = { text: '1', x: markX + 0.3, y: first.y + 24 - 4, size: 7 };
  const after: TextSpec = { text: 'For many years the neighbours said', x: markX + 0.3 + (await textWidth('1', 7)) + 0.2, y: first.y + 24, size: 10 };
  first.lines(['The smoke from the chimney next door', markLine]);
  first.lines(['nothing about it, and nobody thought it was a matter for the law.']);
  first.gap(10);
  first.y = 700;
  first.lines([
    'Then the oak tree on the boundary began to lean over my garden, and its roots lifted the',
    'path. Do I have the right to banish it from my property? Am I al-',
  ]);
  const note: TextSpec[] = [
    { text: '1', x: 60, y: 772 - 3, size: 6 },
    { text: 'For many years this was the custom of the valley, and it', x: 64, y: 772, size: 8 },
    { text: 'still is.', x: 60, y: 782, size: 8 },
  ];
  const second = new Flow(60);
  second.lines([
    'lowed to cut it down, or must I ask the owner first and wait for the answer to come?',
  ]);
  second.gap(10);
  second.lines([
    'The law has no answer for heavier-than-',
    'air machines that cross the hedge, nor for the self-',
    'propelled mowers that wander from one garden into the next one.',
  ]);
  second.gap(10);
  second.lines(['A paragraph that ends the essay with a broken word, al-']);
  const folio = (number: string): TextSpec => ({ text: number, x: 295, y: 815, size: 9 });
  return [
    { texts: [...first.texts, mark, after, ...note, folio('1')] },
    { texts: [...second.texts, folio('2')] },
  ];
}

const LISTING = ['def total(values):', '    result = 0', '    for value in values:', '        result += value', '', '    return result'];

/** The listing of `listingPage` as a reader should get it: its lines and indentation, without its line numbers. */
export const LISTING_TEXT = LISTING.join('\n');

/** Prose around a numbered listing set in Courier, its line numbers drawn apart from the code. */
export async function listingPage(): Promise<PageSpec> {
  const flow = new Flow(80);
  await flow.paragraph(PROSE[0]);
  const listing: TextSpec[] = [];
  const characterWidth = 0.6 * 9;
  LISTING.forEach((code, row) => {
    const y = flow.y + 9 + row * 11;
    listing.push({ text: String(row + 1), x: 60, y, size: 9, monospace: true });
    const indent = code.length - code.trimStart().length;
    if (code.trim() !== '') listing.push({ text: code.trim(), x: 84 + indent * characterWidth, y, size: 9, monospace: true });
  });
  flow.gap(LISTING.length * 11 + 14);
  await flow.paragraph(PROSE[1]);
  return { texts: [...flow.texts, ...listing] };
}

/**
 * A three-page paper whose numbered sections begin low on a page: "1. Introduction" under the
 * title and abstract of page 1, running on to page 2, where "2. Methods" begins mid-page, as does
 * "3. Results" on page 3.
 */
export async function midPageSectionsPaper(): Promise<PageSpec[]> {
  const first = new Flow(72);
  first.line('Reading the Heart', { size: 18 }).gap(10);
  first.line('Abstract', { size: 14 });
  await first.paragraph(PROSE[0]);
  first.y = 560;
  first.line('1. Introduction', { size: 14 });
  await first.paragraph(PROSE[1]);
  const second = new Flow(72);
  await second.paragraph(PROSE[2]);
  second.y = 400;
  second.line('2. Methods', { size: 14 });
  await second.paragraph(PROSE[3]);
  const third = new Flow(72);
  await third.paragraph('The methods were the same for every patient in the study.');
  third.y = 420;
  third.line('3. Results', { size: 14 });
  await third.paragraph('Every patient in the study finished it, and none of them left early.');
  return [{ texts: first.texts }, { texts: second.texts }, { texts: third.texts }];
}

/**
 * A worksheet's material: each numbered section's heading, in 11 points, has its label ("M 1")
 * set in the left margin on its baseline, and a paragraph of the body under it.
 */
export async function labelledSectionsPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  for (const [index, title] of ['1.1 Über Lizenzkompetenz', '1.2 Churchill 1939'].entries()) {
    const top = 100 + index * 100;
    texts.push({ text: `M ${index + 1}`, x: 40, y: top, size: 11 }, ...(await words(title, 72, top, 11)));
    for (const [row, line] of MARGIN_BODY.entries()) texts.push(...(await words(line, 72, top + 18 + row * 14, 10)));
  }
  return { texts };
}

/** A line drawn word by word in 10 points from `left`, its spaces widened to end it at `right`. */
async function justified(text: string, left: number, right: number, y: number): Promise<TextSpec[]> {
  const parts = text.split(' ');
  const widths = await Promise.all(parts.map((part) => textWidth(part, 10)));
  const space = (right - left - widths.reduce((sum, width) => sum + width, 0)) / (parts.length - 1);
  let x = left;
  return parts.map((part, index) => {
    const placed = { text: part, x, y, size: 10 };
    x += widths[index] + space;
    return placed;
  });
}

/**
 * A table of twenty rows in 8 points, most of the page's characters, over a paragraph of the body
 * in 10 points: `MARGIN_BODY`, its first three lines justified to the longest one's right edge.
 */
export async function smallTypeTablePage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  for (let row = 0; row < 20; row += 1) {
    const y = 80 + row * 11;
    texts.push(
      { text: `template-part-${row}.sty`, x: 72, y, size: 8 },
      { text: 'style file of the template', x: 200, y, size: 8 },
      { text: 'loaded by the class itself', x: 330, y, size: 8 },
    );
  }
  const measure = Math.max(...(await Promise.all(MARGIN_BODY.map((line) => textWidth(line, 10)))));
  for (const [index, line] of MARGIN_BODY.entries()) {
    const y = 330 + index * 13;
    texts.push(...(index < 3 ? await justified(line, 72, 72 + measure, y) : await words(line, 72, y, 10)));
  }
  return { texts };
}

/** The lines of `marginNotePage`'s body, each drawn word by word. */
export const MARGIN_BODY = [
  'The heart has four chambers that work together',
  'to move blood through the body, and each of',
  'them has its own wall, valve and rhythm that the',
  'clinician learns to recognise at the bedside.',
];

/** A body set word by word in 10 points, and a margin note in 8 points set 10 points right of its first line. */
export async function marginNotePage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  let firstRight = 0;
  for (const [index, line] of MARGIN_BODY.entries()) {
    const placed = await words(line, 72, 100 + index * 14, 10);
    texts.push(...placed);
    if (index === 0) firstRight = placed[placed.length - 1].x + (await textWidth(placed[placed.length - 1].text, 10));
  }
  texts.push({ text: 'Margin note', x: firstRight + 10, y: 100, size: 8 });
  return { texts };
}
