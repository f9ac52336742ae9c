import { describe, expect, it } from 'vitest';
import { buildDocumentSections } from '../../pdf';
import { FIXTURE_DOCUMENT_ID as documentId, lineBlock } from '../../pdf/testing/blockFixtures';
import { bookMapSchema, type BookMap, type ContentBlock } from '../../store';
import {
  bookMapProgress,
  createBookMap,
  foldPageIntoBookMap,
  isBookMapCompatibleWithSections,
} from './bookMap';
import { classifyContentType, extractRoutingFeatures, mergeRoutingFeatures } from '../pageRun/routingFeatures';

const filler = (length: number) => 'x'.repeat(length);
const paragraph = (text: string, pageIndex = 0, readingOrder = 0, y = 0.3) =>
  lineBlock(text, { pageIndex, readingOrder, y });
const heading = (text: string, pageIndex: number, readingOrder: number, y: number) =>
  lineBlock(text, { pageIndex, readingOrder, y, kind: 'heading' });

describe('routing features', () => {
  it('counts kinds, characters, numbers and markers', () => {
    const features = extractRoutingFeatures([
      lineBlock(' Dose 5 mg vs 10mg, compared with 20% ', { kind: 'paragraph' }),
      lineBlock('Table 2 Doses', { kind: 'caption' }),
      lineBlock('Steps', { kind: 'heading' }),
    ]);
    expect(features).toMatchObject({
      blockCount: 3,
      totalChars: 36 + 13 + 5,
      kindCounts: { paragraph: 1, caption: 1, heading: 1 },
      hasTableOrCaption: true,
      paragraphCharSum: 36,
      numericTokenCount: 4,
      averageParagraphChars: 36,
      markerCounts: { comparison: 2 + 2, mechanism: 0 },
    });
    expect(features.numericDensity).toBeCloseTo((4 * 100) / 54);
    const twice = mergeRoutingFeatures(features, features);
    expect(twice).toMatchObject({ blockCount: 6, markerCounts: { comparison: 8 }, averageParagraphChars: 36 });
  });

  it.each([
    ['four comparison markers and one mechanism in 3,000 characters', ['versus', 'versus', 'versus', 'versus', 'due to'], 3000, 'comparison'],
    ['two markers of each kind', ['versus', 'versus', 'due to', 'due to'], 1000, 'narrative'],
    ['three procedure markers in 5,000 characters', ['procedure', 'procedure', 'procedure'], 5000, 'narrative'],
    ['a tie keeps the earlier kind', ['versus', 'versus', 'versus', 'due to', 'due to', 'due to'], 1000, 'comparison'],
  ])('%s', (_, markers, length, type) => {
    const text = markers.join(' ') + ' ' + filler(length - markers.join(' ').length - 1);
    expect(classifyContentType(extractRoutingFeatures([lineBlock(text)]))).toBe(type);
  });

  it('gives a table page two extra comparison markers once', () => {
    const blocks = [lineBlock('Table 1 Values'), lineBlock('Table 2 More', { kind: 'table' }), lineBlock('A vs B')];
    const features = extractRoutingFeatures(blocks);
    expect(features.markerCounts.comparison).toBe(3);
    expect(classifyContentType(features)).toBe('comparison');
  });
});

describe('foldPageIntoBookMap', () => {
  const sections = buildDocumentSections(
    [
      { title: 'Kidneys', depth: 0, pageIndex: 0 },
      { title: 'Lungs', depth: 0, pageIndex: 5 },
    ],
    documentId,
    10,
  );

  it('adds page statistics to the section entry and to the whole book outside sections', () => {
    let map = createBookMap(documentId, 10);
    map = foldPageIntoBookMap(map, sections[0], 1, [paragraph('One paragraph.')]);
    map = foldPageIntoBookMap(map, sections[0], 0, [paragraph('Another paragraph.'), paragraph('Third.', 0, 1)]);
    map = foldPageIntoBookMap(map, undefined, 9, [paragraph('Loose page.', 9)]);
    expect(map.builtPages).toEqual([0, 1, 9]);
    expect(map.sections.map((s) => [s.sectionId, s.title, s.pageStart, s.pageEnd, s.features.kindCounts.paragraph, s.estimatedUnits])).toEqual([
      ['outline-0', 'Kidneys', 0, 4, 3, 1],
      ['__book__', '全書', 0, 9, 1, 1],
    ]);
    expect(bookMapProgress(map)).toBeCloseTo(0.3);
    expect(foldPageIntoBookMap(map, sections[0], 1, [paragraph('Again')])).toBe(map);
    expect(() => foldPageIntoBookMap(map, undefined, 10, [])).toThrow(new RangeError('pageIndex outside the book'));
    expect(bookMapSchema.parse(map)).toEqual(map);
  });

  it('pairs a chapter label with the title just below it', () => {
    const page = [
      paragraph('Chapter 3', 2, 0, 0.2),
      paragraph('Renal Physiology', 2, 1, 0.26),
      heading('Filtration', 2, 2, 0.5),
    ];
    const map = foldPageIntoBookMap(createBookMap(documentId, 10), undefined, 2, page);
    expect(map.headings).toEqual([
      { text: 'Filtration', pageIndex: 2, readingOrder: 2 },
      { text: 'Chapter 3', pageIndex: 2, readingOrder: 0 },
      { text: 'Renal Physiology', pageIndex: 2, readingOrder: 1 },
    ]);
    const far = [paragraph('Chapter 3', 2, 0, 0.2), paragraph('Renal Physiology', 2, 1, 0.36)];
    expect(foldPageIntoBookMap(createBookMap(documentId, 10), undefined, 2, far).headings).toEqual([
      { text: 'Chapter 3', pageIndex: 2, readingOrder: 0 },
    ]);
  });

  const runningHead = (page: number) => lineBlock(`${112 + page} Chapter 3 | Renal Physiology`, { pageIndex: page, y: 0.03 });
  const foldHeaded = (map: BookMap, page: number, paragraphs: ContentBlock[] = []) =>
    foldPageIntoBookMap(map, undefined, page, paragraphs, [runningHead(page), ...paragraphs]);

  it('keeps a running-header chapter title once, on the earliest page where it was seen', () => {
    let map = createBookMap(documentId, 80);
    for (const page of [50, 51, 45, 40]) map = foldHeaded(map, page);
    expect(map.headings).toEqual([{ text: 'Chapter 3 | Renal Physiology', pageIndex: 40, readingOrder: 0 }]);
  });

  it.each([
    ['an earlier chapter heading with the same number', [heading('3 | Kidney', 10, 0, 0.2)], []],
    ['a new heading line numbered 3 on the page', [], [heading('3 Kidneys', 40, 0, 0.2)]],
  ])('leaves out a running-header title when %s', (_, earlier, onPage) => {
    let map = createBookMap(documentId, 80);
    if (earlier.length > 0) map = foldPageIntoBookMap(map, undefined, 10, earlier);
    map = foldHeaded(map, 40, onPage);
    expect(map.headings.map((h) => h.text)).not.toContain('Chapter 3 | Renal Physiology');
  });

  it('adds the running-header title after a bare label on an earlier page', () => {
    let map = foldPageIntoBookMap(createBookMap(documentId, 80), undefined, 10, [paragraph('Chapter 3', 10, 0, 0.2)]);
    map = foldHeaded(map, 40);
    expect(map.headings.map((h) => h.text)).toEqual(['Chapter 3', 'Chapter 3 | Renal Physiology']);
  });

  it('refuses a book without pages', () => {
    expect(() => createBookMap(documentId, 0)).toThrow(new RangeError('pageCount must be positive'));
  });
});

describe('isBookMapCompatibleWithSections', () => {
  const chapters = buildDocumentSections([{ title: 'One', depth: 0, pageIndex: 0 }], documentId, 10);
  const built = (sectionId: 'outline-0' | undefined) =>
    foldPageIntoBookMap(createBookMap(documentId, 10), sectionId ? chapters[0] : undefined, 0, [paragraph('Text')]);

  it.each([
    ['an empty map', () => createBookMap(documentId, 10), chapters, true],
    ['a whole-book map without chapters', () => built(undefined), [], true],
    ['a whole-book map once the outline has chapters', () => built(undefined), chapters, false],
    ['a map of the same chapters', () => built('outline-0'), chapters, true],
    ['a map of other chapters', () => built('outline-0'), [], false],
    ['an older structure version', () => ({ ...createBookMap(documentId, 10), structureVersion: 9 }) as unknown as BookMap, [], false],
  ])('%s', (_, make, sections, expected) => {
    expect(isBookMapCompatibleWithSections(make(), sections)).toBe(expected);
  });
});
