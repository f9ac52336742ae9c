import { wrapText, type PageSpec, type TextSpec } from './pdfFixtures';

/**
 * Typical book pages for the analysis tests, each showing one layout feature. Body text is
 * Helvetica 10 on 12 points, set from x 60 over a 475-point measure on an A4 page.
 */

const BODY_LEFT = 60;
const BODY_WIDTH = 475;
const SIZE = 10;
const LEADING = 12;
const PARAGRAPH_GAP = 10;

/** A column cursor that sets paragraphs and single lines one under the other. */
export class Flow {
  readonly texts: TextSpec[] = [];

  constructor(
    public y: number,
    readonly x = BODY_LEFT,
    readonly width = BODY_WIDTH,
  ) {}

  async paragraph(text: string, options: { indent?: number; size?: number } = {}): Promise<this> {
    const size = options.size ?? SIZE;
    const indent = options.indent ?? 0;
    const lines = await wrapText(text, this.width - indent, size);
    lines.forEach((line, index) => this.line(line, { size, x: this.x + (index === 0 ? indent : 0) }));
    this.y += PARAGRAPH_GAP;
    return this;
  }

  /** Sets the given lines exactly as broken, without a gap after them. */
  lines(lines: readonly string[], size = SIZE): this {
    for (const line of lines) this.line(line, { size });
    return this;
  }

  line(text: string, options: { size?: number; x?: number } = {}): this {
    const size = options.size ?? SIZE;
    this.texts.push({ text, x: options.x ?? this.x, y: this.y + size, size });
    this.y += Math.max(LEADING, size * 1.2);
    return this;
  }

  gap(points: number): this {
    this.y += points;
    return this;
  }
}

export const PROSE = [
  'The heart has four chambers that work together to move blood through the body, and each of them has its own wall, valve and rhythm that the clinician learns to recognise at the bedside.',
  'When the valves close in turn the sounds that they make can be heard with a stethoscope, and a trained ear can tell a healthy rhythm from one that calls for a closer look at the patient.',
  'Most of what follows in this chapter rests on these two ideas, so it is worth reading them twice before going on to the sections on pressure, volume and the regulation of the heart rate.',
  'Blood pressure is the force that the moving blood exerts on the walls of the arteries, and it rises and falls with every beat of the heart in a pattern that can be measured and recorded.',
];

/** A heading across the page, two columns, another full-width heading and two more columns. */
export async function twoColumnPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  const heading = (text: string, y: number) => texts.push({ text, x: BODY_LEFT, y, size: 14 });
  heading('Part One: How the Heart Moves Blood Around the Body and Back Again', 80);
  const columnWidth = 220;
  const left = new Flow(100, BODY_LEFT, columnWidth);
  const right = new Flow(100, BODY_LEFT + columnWidth + 35, columnWidth);
  left.lines(['Left column, line one', 'Left column, line two', 'Left column, line three']);
  right.lines(['Right column, line one', 'Right column, line two', 'Right column, line three']);
  heading('Part Two: Pressure, Volume and the Regulation of the Heart Rate Today', 160);
  const lowerLeft = new Flow(180, BODY_LEFT, columnWidth);
  const lowerRight = new Flow(180, BODY_LEFT + columnWidth + 35, columnWidth);
  lowerLeft.lines(['Lower left, line one', 'Lower left, line two']);
  lowerRight.lines(['Lower right, line one', 'Lower right, line two']);
  return { texts: [...texts, ...lowerRight.texts, ...right.texts, ...left.texts, ...lowerLeft.texts] };
}

/** Body text with a note printed bottom-to-top along the left margin. */
export async function rotatedMarginPage(): Promise<PageSpec> {
  const flow = new Flow(80);
  flow.lines(['First line of the body text.', 'Second line of the body text.']);
  return { texts: [...flow.texts, { text: 'Downloaded from the archive', x: 30, y: 600, rotate: 90, size: 8 }] };
}

/** A page whose /Rotate turns it a quarter clockwise; its text is upright in the PDF. */
export async function rotatedPage(): Promise<PageSpec> {
  const flow = new Flow(80);
  flow.lines(['Rotated page, first line.', 'Rotated page, second line.']);
  return { rotate: 90, texts: flow.texts };
}

/** Chinese and Latin fragments side by side on one line, with gaps between them. */
export function cjkPage(): PageSpec {
  return {
    texts: [
      { text: '心臟有四個', x: 60, y: 100, size: 12, cjk: true },
      { text: '腔室。', x: 130, y: 100, size: 12, cjk: true },
      { text: 'Latin', x: 60, y: 130, size: 12 },
      { text: 'words', x: 95, y: 130, size: 12 },
    ],
  };
}

export const RUNNING_HEAD = 'THE HEART AND ITS WORK';
export const FOLIO = '41';
export const FOOTNOTE = '1 Measured at rest in healthy adults.';
export const CAPTION = 'Figure 3.1 The four chambers of the heart';

/**
 * Two pages of a chapter: a running head and folio on each, a bare chapter label, body text,
 * a figure caption, a sentence that breaks across the pages with a hyphen, and a footnote.
 */
export async function chapterPages(): Promise<PageSpec[]> {
  const furniture = (folio: string): TextSpec[] => [
    { text: RUNNING_HEAD, x: 220, y: 36, size: 8 },
    { text: folio, x: 290, y: 812, size: 8 },
  ];
  const first = new Flow(90);
  first.line('Chapter 3').gap(10);
  await first.paragraph(PROSE[0]);
  first.texts.push({ text: CAPTION, x: BODY_LEFT, y: first.y + 130, size: 9 });
  first.gap(150);
  await first.paragraph(PROSE[1]);
  first.y = 710;
  first.lines([
    'Every beat of the heart pushes about seventy millilitres of blood into the aorta¹, and the',
    'clinician who listens closely can judge much about the state of the valves and the treat-',
  ]);
  const firstPage = [...furniture(FOLIO), ...first.texts];
  const second = new Flow(60);
  second.lines([
    'ment that the patient needs from the rhythm alone, long before any test has been ordered',
    'or any image has been taken of the chest.',
  ]);
  second.gap(PARAGRAPH_GAP);
  await second.paragraph(PROSE[2]);
  const footnote: TextSpec = { text: FOOTNOTE, x: BODY_LEFT, y: 790, size: 7 };
  return [{ texts: firstPage }, { texts: [...furniture('42'), ...second.texts, footnote] }];
}

/** A reference list of fourteen entries under its heading. */
export async function referencesPage(): Promise<PageSpec> {
  const flow = new Flow(80);
  flow.line('References', { size: 12 }).gap(6);
  for (let i = 1; i <= 14; i += 1) {
    await flow.paragraph(
      `${i}. Smith J, Jones K, Brown L. A study of the heart in health and disease. Lancet 20${10 + i};3${i}(2):${100 + i}–${110 + i}.`,
      { size: 9 },
    );
  }
  return { texts: flow.texts };
}

export const TABLE_CELLS = ['Age (years)', '54.2', '53.8', 'Weight (kg)', '78.1', '77.4'];

/** Prose, a table caption with its cells as separate lines, and more prose. */
export async function tablePage(): Promise<PageSpec> {
  const flow = new Flow(80);
  await flow.paragraph(PROSE[0]);
  flow.line('Table 2 Baseline characteristics of the patients').gap(6);
  const cells: TextSpec[] = [];
  for (let row = 0; row < 2; row += 1) {
    for (let column = 0; column < 3; column += 1) {
      cells.push({ text: TABLE_CELLS[row * 3 + column], x: BODY_LEFT + column * 160, y: flow.y + SIZE, size: SIZE });
    }
    flow.gap(24);
  }
  flow.gap(10);
  await flow.paragraph(PROSE[1]);
  return { texts: [...flow.texts, ...cells] };
}

/** A page whose text layer lost many of its spaces. */
export async function scrambledPage(): Promise<PageSpec> {
  const flow = new Flow(80);
  const fused = 'TheRiskOfStroke rises withAgeAndBloodPressure in theseGroupsOfPatients who,were followed.for years';
  for (let i = 0; i < 6; i += 1) await flow.paragraph(`${fused} and the study of the heart went on as before.`);
  return { texts: flow.texts };
}

/** Prose with a shell command set on its own line. */
export async function shellCommandPage(): Promise<PageSpec> {
  const flow = new Flow(80);
  await flow.paragraph(PROSE[0]);
  flow.line('$ ls -la').gap(10);
  await flow.paragraph(PROSE[1]);
  return { texts: flow.texts };
}
