import { describe, expect, test } from 'vitest';
import type { ContentBlock } from '../../store';
import { pageFurniture } from './pageFurniture';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { LINE_HEIGHT, lineBlock, pageLines, type LineSpec } from '../testing/blockFixtures';

const BODY = [
  'The first line of a long paragraph runs across the',
  'whole measure of the page and carries on to the next',
  'line without a break of any kind until it ends here.',
];

/** A line of text longer than any running head. */
const LONG_LINE = 'Sollte die Option extrabottommargin verwendet worden sein, wird eine Warnung';

/** The body text of a page, which no other page repeats. */
const bodyOf = (pageIndex: number) => [`On page ${pageIndex + 1}, ${BODY[0].toLowerCase()}`, ...BODY.slice(1)];

/** A page of body text from y 0.12, with the given lines above it (at y 0.06) or below it (at y 0.9). */
function page(pageIndex: number, { head, foot }: { head?: LineSpec; foot?: LineSpec }): ContentBlock[] {
  const lines: Array<LineSpec & { gapBefore?: number }> = [];
  if (head !== undefined) lines.push(typeof head === 'string' ? { text: head, y: 0.06, width: 0.3 } : { y: 0.06, width: 0.3, ...head });
  lines.push(...bodyOf(pageIndex).map((text, index) => ({ text, y: 0.12 + index * 0.0143 })));
  if (foot !== undefined) lines.push(typeof foot === 'string' ? { text: foot, y: 0.9, width: 0.3 } : { y: 0.9, width: 0.3, ...foot });
  return pageLines(pageIndex, lines);
}

/**
 * A page of a book whose text block is set inset (an A5 page): its body from y 0.21, its heads on a
 * row at y 0.16 and its feet at y 0.82, well inside the bands where furniture is known by place.
 */
function insetPage(
  pageIndex: number,
  { head = [], body = bodyOf(pageIndex), foot = [] }: { head?: LineSpec[]; body?: Parameters<typeof pageLines>[1]; foot?: LineSpec[] },
): ContentBlock[] {
  const at = (y: number, spec: LineSpec) => ({ y, width: 0.3, ...(typeof spec === 'string' ? { text: spec } : spec) });
  const heads = pageLines(pageIndex, head.map((spec) => at(0.16, spec)));
  const text = pageLines(pageIndex, body, { top: 0.21, firstOrder: heads.length });
  return [...heads, ...text, ...pageLines(pageIndex, foot.map((spec) => at(0.82, spec)), { firstOrder: heads.length + text.length })];
}

/** A page of a listing set close to its edges: its lines from `top` at their own spacing, with the given lines beside them. */
function listingPage(top: number, count: number, others: LineSpec[]): ContentBlock[] {
  const code = Array.from({ length: count }, (_, index) => ({ text: `${index + 1} \\def\\step${index}{%`, kind: 'table' as const, y: top + index * 0.0161, width: 0.3, height: 0.0095 }));
  return pageLines(7, [...others, ...code]);
}

const furnitureTexts = (blocks: ContentBlock[]) => [...pageFurniture(blocks)].map((block) => block.text).sort();

describe('pageFurniture', () => {
  test.each<[string, ContentBlock[], string[]]>([
    ['a bare page number at the foot', page(3, { foot: { text: '17', width: 0.02 } }), ['17']],
    ['a roman page number at the top', page(3, { head: { text: 'xiv', width: 0.02 } }), ['xiv']],
    ['a head that carries its page number', page(3, { head: '12 Introduction to Psychology' }), ['12 Introduction to Psychology']],
    ['a head that repeats on the next page', [...page(3, { head: 'Introduction to Psychology' }), ...page(4, { head: 'Introduction to Psychology' })], ['Introduction to Psychology', 'Introduction to Psychology']],
    [
      'heads of alternate pages standing in one place',
      [...page(3, { head: { text: 'The History of Psychology', y: 0.05 } }), ...page(4, { head: { text: 'Trovato et al.', y: 0.05, x: 0.7 } })],
      ['The History of Psychology', 'Trovato et al.'],
    ],
    ['a running foot in the same words on two pages', [...page(3, { foot: 'Draft copy, 3 May' }), ...page(4, { foot: 'Draft copy, 4 May' })], ['Draft copy, 3 May', 'Draft copy, 4 May']],
    ['a dated line alone on its page', [lineBlock('Received: 3 March 2020')], []],
    ['a number that is not the page’s outermost line', pageLines(3, ['12', ...BODY], { top: 0.5 }), []],
    ['a head as wide as the text', page(3, { head: { text: 'Journal of Things, volume 4', width: 0.8 } }), []],
    ['a line taller than the text', page(3, { head: { text: 'Journal of Things, volume 4', height: 0.02 } }), []],
    ['the same line at the top of a page shown twice', [...page(3, { head: 'Introduction to Psychology' }), ...page(3, { head: 'Introduction to Psychology' }).map((block) => ({ ...block, pageIndex: 4 }))], []],
    ['a same line on two pages far apart', [...page(3, { head: 'Introduction to Psychology' }), ...page(9, { head: 'Introduction to Psychology' })], []],
    [
      'the carried-over ends of two paragraphs at the tops of two pages',
      [...page(3, { head: { text: 'of the study as a whole.', y: 0.06 } }), ...page(4, { head: { text: 'and the results that followed', y: 0.06 } })],
      [],
    ],
    [
      'folios that number inset pages in turn, with the heads beside them',
      [
        ...insetPage(4, { head: [{ text: '4', width: 0.02 }, { text: 'CHAPTER 1. HISTORY OF PSYCHOLOGY', x: 0.4, width: 0.4 }] }),
        ...insetPage(5, { head: [{ text: '1.2. FUNCTIONALISM', kind: 'heading', width: 0.25 }, { text: '5', x: 0.88, width: 0.02 }] }),
      ],
      ['1.2. FUNCTIONALISM', '4', '5', 'CHAPTER 1. HISTORY OF PSYCHOLOGY'],
    ],
    ['a chapter’s first page numbered at its foot, the next at its top', [...insetPage(2, { foot: [{ text: '3', x: 0.5, width: 0.02 }] }), ...insetPage(3, { head: [{ text: '4', width: 0.02 }] })], ['3', '4']],
    [
      'the next page’s head set a step larger than the text, beside its folio',
      [...insetPage(2, { foot: [{ text: '1', x: 0.5, width: 0.02 }] }), ...insetPage(3, { head: [{ text: 'Chapter 1. Introduction', width: 0.25, height: 1.1 * LINE_HEIGHT }, { text: '2', x: 0.85, width: 0.02 }] })],
      ['1', '2', 'Chapter 1. Introduction'],
    ],
    [
      'a title set well larger than the text beside the folio',
      [...insetPage(2, { foot: [{ text: '1', x: 0.5, width: 0.02 }] }), ...insetPage(3, { head: [{ text: 'Introduction', width: 0.25, height: 1.6 * LINE_HEIGHT }, { text: '2', x: 0.85, width: 0.02 }] })],
      ['1', '2'],
    ],
    [
      'folios under a listing set in smaller type than they are',
      [3, 4].flatMap((pageIndex) => {
        const code = [`  const page${pageIndex} = new Map();`, '  let start = 0;', '  return texts;'].map((text) => ({ text, kind: 'table' as const, height: 0.009 }));
        return insetPage(pageIndex, { body: code, foot: [{ text: String(pageIndex + 1), x: 0.5, width: 0.02 }] });
      }),
      ['4', '5'],
    ],
    [
      'the last page’s head, in other words than the head before it, numbering on from it (a raised mark makes it taller)',
      [...insetPage(19, { head: [{ text: '20 A. One, A. Two and A. Three', width: 0.35 }] }), ...insetPage(20, { head: [{ text: 'Guide to the class 21', x: 0.5, width: 0.25, height: 0.0145 }] })],
      ['20 A. One, A. Two and A. Three', 'Guide to the class 21'],
    ],
    ['numbered titles out of turn with the pages', [...insetPage(19, { head: [{ text: '3 Results', width: 0.2 }] }), ...insetPage(20, { head: [{ text: '5 Discussion', width: 0.2 }] })], []],
    [
      'a journal’s name across the foot of two pages, as wide as the text and set smaller',
      [19, 20].flatMap((pageIndex) => insetPage(pageIndex, { foot: [{ text: 'Canadian Journal of Economics / Revue canadienne', x: 0.1 + 0.05 * (pageIndex - 19), width: 0.75, height: 0.01 }] })),
      ['Canadian Journal of Economics / Revue canadienne', 'Canadian Journal of Economics / Revue canadienne'],
    ],
    [
      'a line as wide as the text, in its type, at the foot of two pages',
      [19, 20].flatMap((pageIndex) => insetPage(pageIndex, { foot: [{ text: 'Canadian Journal of Economics / Revue canadienne', width: 0.8 }] })),
      [],
    ],
    [
      "an article's heads of left and right pages, numbered with the article (\"111:9\"), and its long foot",
      [8, 9].flatMap((pageIndex) =>
        insetPage(pageIndex, {
          head: [pageIndex % 2 === 0 ? { text: `111:${pageIndex} • Trovato et al.`, width: 0.13 } : { text: `The Name of the Title Is Hope • 111:${pageIndex}`, x: 0.55, width: 0.22 }],
          body: [`On page ${pageIndex + 1}, ${LONG_LINE.toLowerCase()} and the sentence runs on to its end.`, ...BODY.slice(1)],
          foot: [{ text: 'Proc. ACM Meas. Anal. Comput. Syst., Vol. 37, No. 4, Article 111. Publication date: August 2018.', x: 0.35, width: 0.5, height: 0.01 }],
        }),
      ),
      [
        '111:8 • Trovato et al.',
        'Proc. ACM Meas. Anal. Comput. Syst., Vol. 37, No. 4, Article 111. Publication date: August 2018.',
        'Proc. ACM Meas. Anal. Comput. Syst., Vol. 37, No. 4, Article 111. Publication date: August 2018.',
        'The Name of the Title Is Hope • 111:9',
      ],
    ],
    [
      'heads over pages of a listing whose running foot is longer than each of their lines',
      [30, 31].flatMap((pageIndex) => {
        const code = ['   \\rofoot*{\\thepage}', `   \\lohead*{Version ${pageIndex}: \\Version}`].map((text) => ({ text, kind: 'table' as const }));
        return insetPage(pageIndex, {
          head: ['Version: 2021/01/31 v1.1.1', { text: 'hu-berlin-bundle', x: 0.7, width: 0.12 }],
          body: code,
          foot: [{ text: 'Documents and Documentations for LaTeX at the Humboldt-Universität zu Berlin (unofficial)', y: 0.947, width: 0.68 }],
        });
      }),
      [
        'Documents and Documentations for LaTeX at the Humboldt-Universität zu Berlin (unofficial)',
        'Documents and Documentations for LaTeX at the Humboldt-Universität zu Berlin (unofficial)',
        'Version: 2021/01/31 v1.1.1',
        'Version: 2021/01/31 v1.1.1',
        'hu-berlin-bundle',
        'hu-berlin-bundle',
      ],
    ],
    [
      "a proceedings' name over two pages at the very top, set larger than the text",
      [5, 6].flatMap((pageIndex) =>
        page(pageIndex, {
          head: { text: 'Proc. of the 9th Int. Conference on Digital Audio Effects (DAFx-06), Montreal, Canada, September 18-20, 2006', y: 0.045, width: 0.65, height: 0.013 },
        }),
      ),
      [
        'Proc. of the 9th Int. Conference on Digital Audio Effects (DAFx-06), Montreal, Canada, September 18-20, 2006',
        'Proc. of the 9th Int. Conference on Digital Audio Effects (DAFx-06), Montreal, Canada, September 18-20, 2006',
      ],
    ],
    [
      'the folio of a page of references set smaller than the text, in the type of the folio before it',
      [
        ...insetPage(8, { foot: [{ text: '9', x: 0.5, width: 0.01 }] }),
        ...insetPage(9, { body: bodyOf(9).map((text) => ({ text, height: 0.009 })), foot: [{ text: '10', x: 0.5, width: 0.02 }] }),
      ],
      ['10', '9'],
    ],
    [
      'numbers set larger than the text at the foot of two pages, in other types',
      [
        ...insetPage(8, { foot: [{ text: '9', x: 0.5, width: 0.01, height: 0.02 }] }),
        ...insetPage(9, { body: bodyOf(9).map((text) => ({ text, height: 0.009 })), foot: [{ text: '10', x: 0.5, width: 0.02 }] }),
      ],
      [],
    ],
    ['page numbers out of turn', [...insetPage(4, { head: [{ text: '4', width: 0.02 }] }), ...insetPage(5, { head: [{ text: '9', width: 0.02 }] })], []],
    [
      'a row of numbers at the top of two pages',
      [...insetPage(4, { head: [{ text: '1', width: 0.02 }, { text: '2', x: 0.5, width: 0.02 }] }), ...insetPage(5, { head: [{ text: '2', width: 0.02 }, { text: '3', x: 0.5, width: 0.02 }] })],
      [],
    ],
    [
      'a running foot in one place on inset pages',
      [...insetPage(4, { foot: [{ text: 'Psychology 2e: an adapted excerpt', x: 0.36 }] }), ...insetPage(5, { foot: [{ text: 'Psychology 2e: an adapted excerpt', x: 0.29 }] })],
      ['Psychology 2e: an adapted excerpt', 'Psychology 2e: an adapted excerpt'],
    ],
    [
      'a head of three parts and a page count at the foot, on both pages of a worksheet',
      [3, 4].flatMap((pageIndex) =>
        insetPage(pageIndex, {
          head: [
            { text: 'Geschichte 9g', y: 0.06, width: 0.12 },
            { text: 'Ein Arbeitsblatt', x: 0.43, y: 0.06, width: 0.13 },
            { text: 'Arbeitsblatt', x: 0.75, y: 0.06, width: 0.1 },
          ],
          foot: [{ text: `${pageIndex - 2} von 2`, x: 0.47, width: 0.06 }],
        }),
      ),
      ['1 von 2', '2 von 2', 'Arbeitsblatt', 'Arbeitsblatt', 'Ein Arbeitsblatt', 'Ein Arbeitsblatt', 'Geschichte 9g', 'Geschichte 9g'],
    ],
    [
      'a section’s title over both its pages, in body type',
      [...insetPage(5, { head: [{ text: '1.1 Test Section', kind: 'heading', width: 0.14 }] }), ...insetPage(6, { head: [{ text: '1.1 Test Section', kind: 'heading', width: 0.14 }] })],
      ['1.1 Test Section', '1.1 Test Section'],
    ],
    [
      'a head that repeats the larger title of the chapter begun on the page before',
      [
        ...insetPage(44, { body: [...bodyOf(44), { text: 'Compatibility', kind: 'heading', y: 0.3, height: 0.02, width: 0.2 }, { text: 'The text of the chapter.', y: 0.34 }] }),
        ...insetPage(45, { head: ['7.2. IMPORTANT CHANGES', { text: 'CHAPTER 7. COMPATIBILITY', x: 0.56, width: 0.22 }] }),
      ],
      ['7.2. IMPORTANT CHANGES', 'CHAPTER 7. COMPATIBILITY'],
    ],
    [
      'folios over a dated line at the foot of each page',
      [31, 32].flatMap((pageIndex) =>
        insetPage(pageIndex, {
          foot: [
            { text: String(pageIndex - 6), x: 0.77, y: 0.878, width: 0.02 },
            { text: 'Version of May 27, 2020 - 11:24', kind: 'footnote', x: 0.3, y: 0.895, width: 0.32 },
          ],
        }),
      ),
      ['25', '26', 'Version of May 27, 2020 - 11:24', 'Version of May 27, 2020 - 11:24'],
    ],
    [
      "folios set close under a short page's last line, in one place on each page",
      [3, 4].flatMap((pageIndex) =>
        pageLines(pageIndex, [...bodyOf(pageIndex).map((text, index) => ({ text, y: 0.79 + index * 0.0143 })), { text: String(pageIndex + 1), x: 0.5, y: 0.835, width: 0.01 }]),
      ),
      ['4', '5'],
    ],
    ['a page of one line at its top and its folio at its foot', pageLines(8, [{ text: 'This is a page holding a destination', y: 0.087, width: 0.3 }, { text: '9', x: 0.5, y: 0.918, width: 0.01 }]), ['9']],
    [
      'headings in body type that open the text of two pages',
      [4, 5].flatMap((pageIndex) =>
        insetPage(pageIndex, { body: [{ text: `1.${pageIndex} Methods of page ${pageIndex}`, kind: 'heading', width: 0.3 }, { text: BODY[0], gapBefore: 0.02 }, ...BODY.slice(1)] }),
      ),
      [],
    ],
    [
      'the outermost lines of a listing set close to the page’s top and foot, under a head and over a folio',
      listingPage(0.0305, 58, [{ text: 'Private additional support', x: 0.6, y: 0.004, width: 0.3 }, { text: '8', x: 0.5, y: 0.975, width: 0.01 }]),
      ['8', 'Private additional support'],
    ],
    ['a head set in the listing’s type, apart from the listing under it', listingPage(0.05, 20, [{ text: 'texdate.sty', kind: 'table', y: 0.01, width: 0.2, height: 0.0095 }]), ['texdate.sty']],
    [
      'the short second line of a text block set from the very top of the page',
      pageLines(130, [`${LONG_LINE} ausge-`, { text: 'geben, dass diese für den typearea-Satzspiegel wirkungslos ist.', width: 0.47 }, ...BODY], { top: 0.036 }),
      [],
    ],
    [
      'the first lines of two justified columns, shorter than a head, set from the very top of the page',
      [0.06, 0.53].flatMap((x, column) =>
        pageLines(
          5,
          [
            { text: column === 0 ? '7.7 Superiors Font' : '[9] American Mathematical Society and LATEX3 Project.', width: column === 0 ? 0.13 : 0.41, kind: column === 0 ? ('heading' as const) : ('paragraph' as const) },
            ...['The newtxtext package includes a superiors font (both', 'numbers and letters) for use in footnote markers and text', 'scripts. To enable this font, use the option given here,', 'or the other one that the class offers for the same end.'].map((text) => ({ text, width: 0.41 })),
          ].map((spec) => ({ x, ...spec })),
          { top: 0.045, firstOrder: 5 * column },
        ),
      ),
      [],
    ],
    [
      'the first line of a second column, the middle of a paragraph run on from the first, shorter than a head',
      [
        ...pageLines(1, Array.from({ length: 8 }, (_, index) => ({ text: `Line ${index + 1} of the first column, set full to its justified edge.`, x: 0.06, width: 0.41 }))),
        ...pageLines(
          1,
          [
            'provide language support under fontspec require an up-to-date',
            'LATEX distribution (2020 or later). 3) The features described here',
            { text: 'require asmeconf version 1.22 or later (2021).', width: 0.3 },
            { text: '7. ABSTRACTS', kind: 'heading' as const, width: 0.1, gapBefore: 0.015 },
            'Examples of abstracts in various languages now follow, one',
            'for each language that the class has been tried with so far,',
            'each under its title in the language it is written in, as the',
            { text: 'source file sets them.', width: 0.15 },
          ].map((spec) => ({ x: 0.53, ...(typeof spec === 'string' ? { text: spec, width: 0.41 } : spec) })),
          { top: 0.045, firstOrder: 8 },
        ),
      ],
      [],
    ],
    [
      'a section’s numbered heading set larger than the text, opening its section at the top of the page',
      pageLines(4, [{ text: '3.5 Heading Configuration', kind: 'heading', width: 0.23, height: 0.0142 }, { text: 'Use titlesec to configure headings.', width: 0.26, gapBefore: 0.01 }, ...BODY], { top: 0.045 }),
      [],
    ],
    [
      'a section’s numbered title beside the folio at the top, set larger than the table close under it',
      pageLines(16, [
        { text: '6. Using cyrillic', kind: 'heading', x: 0.36, width: 0.12, height: 0.0142 },
        { text: '17', x: 0.7, y: 0.05, width: 0.02, height: 0.0142 },
        ...['Cyrillic', 'Input', 'Translit.'].map((text, index) => ({ text, x: 0.12 + 0.2 * index, y: 0.08, width: 0.06, height: 0.0107 })),
      ], { top: 0.05 }),
      ['17', '6. Using cyrillic'],
    ],
    [
      'a head of the folio and the authors’ names, set larger than the text',
      pageLines(1, [{ text: '2 K. T. Smith', kind: 'heading', width: 0.1, height: 0.0153 }, { text: 'on the page before, as the authors of the paper have set it out.', gapBefore: 0.028 }, ...BODY], { top: 0.033 }),
      ['2 K. T. Smith'],
    ],
    [
      'the conference’s name over its date and place, at the very top of a paper’s first page only',
      [
        ...pageLines(0, [
          { text: 'Proceedings of the ASME 2020', x: 0.73, width: 0.21 },
          { text: 'International Mechanical Engineering Congress and Exposition', x: 0.5, width: 0.44 },
          { text: 'November 14-19, 2020, Portland, OR, USA', x: 0.65, width: 0.29 },
          { text: 'PLACE TITLE HERE', x: 0.4, width: 0.2, gapBefore: 0.08 },
          ...BODY,
        ], { top: 0.042 }),
        ...pageLines(1, bodyOf(1)),
      ],
      [],
    ],
    [
      'a worksheet’s head set close over its first line, on its first page and the next',
      [0, 1].flatMap((pageIndex) =>
        pageLines(pageIndex, [{ text: 'Informatik GK EF', width: 0.15 }, { text: 'Name:', width: 0.05 }, ...bodyOf(pageIndex)], { top: 0.042 }),
      ),
      ['Informatik GK EF', 'Informatik GK EF', 'Name:', 'Name:'],
    ],
    [
      'a table’s caption set at the very top of the page, over its table',
      pageLines(2, [
        { text: 'TABLE 3: A TABLE SPANNING TWO COLUMNS', kind: 'caption', x: 0.35, width: 0.3 },
        { text: 'Name', x: 0.2, width: 0.05, gapBefore: 0.01 },
        ...BODY,
      ], { top: 0.045 }),
      [],
    ],
    [
      'the short last line of a text block set down to the very foot of the page, above its folio',
      pageLines(130, [...BODY, LONG_LINE, { text: 'and so the paragraph ends.', width: 0.3 }, { text: '131', x: 0.5, width: 0.03, gapBefore: 0.004 }], { top: 0.878 }),
      ['131'],
    ],
    ...['1 von 1', 'Seite 2 von 3', 'Page 2 of 5', '2 / 5'].map((folio): [string, ContentBlock[], string[]] => [
      `a folio with the count of pages, "${folio}", under an inset page of a document of one page`,
      insetPage(0, { foot: [{ text: folio, x: 0.45, width: 0.08 }] }),
      [folio],
    ]),
    ['a count whose number passes the count', insetPage(0, { foot: [{ text: '5 / 3', x: 0.45, width: 0.05 }] }), []],
    [
      'the large labels of chapters opening on pages side by side, over short texts',
      [9, 10].flatMap((pageIndex) =>
        pageLines(
          pageIndex,
          [
            { text: `Chapter ${pageIndex - 7}`, kind: 'heading', width: 0.15, height: 0.03 },
            { text: `The title of chapter ${pageIndex - 7}`, kind: 'heading', width: 0.4, height: 0.03, gapBefore: 0.07 },
            { text: `This is the only sentence of chapter ${pageIndex - 7}.`, width: 0.4, gapBefore: 0.06 },
          ],
          { top: 0.235 },
        ),
      ),
      [],
    ],
    [
      'lines apart under heads found by their place, at one height on two pages (a name block, a list item)',
      [
        ['John Doe', '• A bogus item'],
        ['Notes', 'Works Cited'],
      ].flatMap(([first, second]) =>
        [first, second].flatMap((text, pageIndex) =>
          pageLines(pageIndex, [
            { text: `Doe ${pageIndex + 1}`, x: 0.8, y: 0.05, width: 0.05 },
            { text, y: 0.086, width: 0.12 },
            ...bodyOf(pageIndex).map((line, index) => ({ text: line, y: 0.12 + index * 0.0143 })),
          ]),
        ),
      ),
      ['Doe 1', 'Doe 1', 'Doe 2', 'Doe 2'],
    ],
    [
      'short last lines apart over folios found by their place, at one height on two pages',
      [10, 11].flatMap((pageIndex) =>
        pageLines(pageIndex, [
          ...bodyOf(pageIndex).map((text, index) => ({ text, y: 0.8 + index * 0.0143 })),
          { text: pageIndex === 10 ? 'Proof. This is a proof.' : 'Cite one bib [1], cite two [1,2].', y: 0.915, width: 0.2 },
          { text: String(pageIndex + 1), x: 0.5, y: 0.951, width: 0.01 },
        ]),
      ),
      ['11', '12'],
    ],
    [
      'the third row of a head set close under two rows found by their place, on two pages',
      [12, 13].flatMap((pageIndex) =>
        pageLines(pageIndex, [
          { text: 'Commonwealth (Designated Realms) Bill', y: 0.0378, width: 0.27 },
          { text: 'Schedule 1 — Register of designated Realms', y: 0.052, width: 0.3 },
          { text: pageIndex === 12 ? 'Part 1 — Realms which are independent' : 'Part 2 — Realms which are not independent', y: 0.0692, width: 0.3 },
          ...bodyOf(pageIndex).map((text, index) => ({ text, y: 0.11 + index * 0.0143 })),
        ]),
      ),
      [
        'Commonwealth (Designated Realms) Bill',
        'Commonwealth (Designated Realms) Bill',
        'Part 1 — Realms which are independent',
        'Part 2 — Realms which are not independent',
        'Schedule 1 — Register of designated Realms',
        'Schedule 1 — Register of designated Realms',
      ],
    ],
    ...(
      [
        ['the same words', () => 'tlc-article', ['tlc-article', 'tlc-article']],
        ['a chapter’s label', (pageIndex) => `Chapter ${pageIndex - 7}`, []],
      ] as Array<[string, (pageIndex: number) => string, string[]]>
    ).map(([name, title, titles]): [string, ContentBlock[], string[]] => [
      `a head row whose middle line is set larger, on two pages: ${name}`,
      [9, 10].flatMap((pageIndex) =>
        pageLines(pageIndex, [
          { text: 'Released', x: 0.83, y: 0.0519, width: 0.047, height: 0.0071 },
          { text: title(pageIndex), kind: 'heading', x: 0.45, y: 0.0585, width: 0.098, height: 0.017 },
          { text: 'June 20th, 2019', x: 0.79, y: 0.0602, width: 0.086, height: 0.0071 },
          { text: 'v1.0.17', x: 0.84, y: 0.0685, width: 0.038, height: 0.0071 },
          ...bodyOf(pageIndex).map((text, index) => ({ text, y: 0.105 + index * 0.0143 })),
        ]),
      ),
      [...titles, 'June 20th, 2019', 'June 20th, 2019', 'Released', 'Released', 'v1.0.17', 'v1.0.17'].sort(),
    ]),
    ...(
      [
        ['the same parts on both pages', () => 'vol. 100, no. 20', ['philosophers’ imprint', 'vol. 100, no. 20', '(january 2000)']],
        ['another part on the second page', (pageIndex) => `vol. ${100 + pageIndex}, no. 20`, []],
      ] as Array<[string, (pageIndex: number) => string, string[]]>
    ).map(([name, volume, parts]): [string, ContentBlock[], string[]] => [
      `a foot of four parts around the folio, set larger than the text, on two pages: ${name}`,
      [1, 2].flatMap((pageIndex) =>
        pageLines(pageIndex, [
          ...[...bodyOf(pageIndex), ...BODY].map((text, index) => ({ text, y: 0.7 + index * 0.0143 })),
          ...[
            { text: 'philosophers’ imprint', x: 0.09, width: 0.15 },
            { text: `- ${pageIndex + 1} -`, x: 0.49, width: 0.02 },
            { text: volume(pageIndex), x: 0.7, width: 0.1 },
            { text: '(january 2000)', x: 0.81, width: 0.09 },
          ].map((part) => ({ ...part, kind: 'heading' as const, y: 0.893, height: 0.018 })),
        ]),
      ),
      parts.length === 0 ? [] : [...parts, ...parts, '- 2 -', '- 3 -'].sort(),
    ]),
    ['a head above a text block set from the very top of the page', pageLines(130, [{ text: 'Chapter 7. Layouts', width: 0.2 }, { text: LONG_LINE, gapBefore: 0.015 }, ...BODY], { top: 0.02 }), ['Chapter 7. Layouts']],
  ])('%s', (_, blocks, expected) => {
    expect(furnitureTexts(blocks)).toEqual(expected);
  });

  describe('a letterhead of many rows over every page, and an address of many rows under it', () => {
    const ADDRESS = 'Politecnico di Torino - Corso Duca degli Abruzzi 24 - 10129 Torino - Italia';
    const WEB = 'walt.disney@polito.it http://www.polito.it/wdisney/ http://www.polito.it';
    // The letter's lines are longer than the address's, as a page's longest line is its text's;
    // its sentence runs on over the page break.
    const letterBody = (pageIndex: number) => [`${LONG_LINE} on page ${pageIndex + 1},`, ...BODY.slice(0, 2)];
    const letterPage = (pageIndex: number, [office, sender]: [string, string]) =>
      pageLines(pageIndex, [
        { text: 'POLITECNICO', y: 0.029, width: 0.1, x: 0.215 },
        { text: 'DI TORINO', y: 0.041, width: 0.07, x: 0.215 },
        { text: 'Department of', y: 0.081, width: 0.07, x: 0.215, height: 0.0089 },
        { text: 'Comics and Cartoons', y: 0.091, width: 0.1, x: 0.215, height: 0.0089 },
        { text: office, y: 0.129, width: 0.06, x: 0.215, height: 0.0118 },
        { text: sender, y: 0.145, width: 0.08, x: 0.215, height: 0.0118 },
        ...letterBody(pageIndex).map((text, index) => ({ text, y: 0.191 + index * 0.0162, height: 0.013 })),
        { text: 'Department of Comics and Cartoons', y: 0.919, width: 0.29, height: 0.0118 },
        { text: ADDRESS, y: 0.933, width: 0.44, height: 0.0118 },
        { text: 'tel:+1 555 123 4567', y: 0.947, width: 0.12, height: 0.0118 },
        { text: WEB, y: 0.961, width: 0.42, height: 0.0118 },
      ]);
    const head = ['DI TORINO', 'Department of', 'Comics and Cartoons', 'POLITECNICO'];
    const foot = ['Department of Comics and Cartoons', ADDRESS, 'tel:+1 555 123 4567', WEB];
    test.each<[string, [string, string], [string, string], string[]]>([
      ['the same sender on both pages: every row repeated is furniture', ['Producer', 'Walt DISNEY'], ['Producer', 'Walt DISNEY'], ['Producer', 'Walt DISNEY']],
      ['another sender on the second page: those rows are the letter’s own', ['Producer', 'Walt DISNEY'], ['Director', 'Mickey MOUSE'], []],
    ])('%s', (_, first, second, sender) => {
      const blocks = [...letterPage(0, first), ...letterPage(1, second)];
      expect(furnitureTexts(blocks)).toEqual([...head, ...head, ...foot, ...foot, ...sender, ...sender].sort());
      const read = groupBlocksIntoParagraphs(blocks).map((paragraph) => paragraph.text);
      if (sender.length > 0) expect(read).toEqual([[0, 1].map((pageIndex) => letterBody(pageIndex).join(' ')).join(' ')]);
      else expect(read).toContain(second[1]);
    });
  });

  describe('heads centred over a text block set low on its page, in one place on alternate pages', () => {
    // Four full lines of a justified text block from x 0.1 to 0.9, its first ending a sentence
    // carried over from the page before.
    const body = (pageIndex: number) => [`torquent per conubia nostra on page ${pageIndex + 1}, ${LONG_LINE.toLowerCase()}.`, LONG_LINE, LONG_LINE, LONG_LINE];
    const centred = (text: string, y: number) => ({ text, y, x: 0.5 - 0.05, width: 0.1 });
    test.each<[string, number, [string, string], string[]]>([
      ['an author and a title, well over the text', 0.16, ['john smith et al', 'research title'], ['john smith et al', 'research title']],
      ['an author and a title close over the text', 0.185, ['WIKIPÉDIA', 'THÉORÈME INTÉGRAL'], ['THÉORÈME INTÉGRAL', 'WIKIPÉDIA']],
      ['the last lines of two centred verses, each ending its sentence', 0.16, ['and so it ends.', 'as it began.'], []],
      ['the titles of two pages of front matter', 0.16, ['Abstract', 'Table of Contents'], []],
    ])('%s', (_, y, [first, second], expected) => {
      const blocks = [
        ...insetPage(2, { head: [{ ...centred(first, y) }], body: body(2) }),
        ...insetPage(3, { head: [{ ...centred(second, y) }], body: body(3) }),
      ];
      expect(furnitureTexts(blocks)).toEqual(expected);
    });
  });

  test('a page whose every line is a running head reads as no paragraphs', () => {
    const heads = Array.from({ length: 5000 }, (_, index) => lineBlock(`Running head ${index}`, { readingOrder: index, y: 0.01 + (index % 40) * 0.001 }));
    expect(groupBlocksIntoParagraphs(heads)).toEqual([]);
  });

  test('the body text between the furniture reads as one paragraph', () => {
    const blocks = [...page(3, { head: '12 Introduction to Psychology', foot: { text: '12', width: 0.02 } })];
    expect(groupBlocksIntoParagraphs(blocks).map((block) => block.text)).toEqual([bodyOf(3).join(' ')]);
  });
});
