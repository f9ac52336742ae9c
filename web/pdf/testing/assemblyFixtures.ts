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
