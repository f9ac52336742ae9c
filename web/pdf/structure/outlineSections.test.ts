import { afterEach, describe, expect, it } from 'vitest';
import type { DocumentSection } from '../../store';
import type { LocalPdf } from '../open/openLocalPdf';
import { isUsefulDocumentOutline, normaliseOutlineRoots, pruneArtifactRoots, selectUsefulOutlineLayer } from './outlineLayers';
import { extractDocumentOutline } from './outlineSections';
import {
  cleanOutlineTitle,
  isChapterLikeTitle,
  isDebrisTitle,
  isFrontOrBackMatterTitle,
  isPartLikeTitle,
  isPlaceholderOutlineTitle,
} from './outlineTitles';
import { findReadingSections } from './readingSections';
import { readDocumentStructure } from './sectionChoice';
import { buildDocumentSections, type OutlineEntry } from './sectionBuilder';
import { openPdfBytes } from '../testing/nodePdf';
import {
  addDocumentStructure,
  numberedPages,
  type DocumentStructureSpec,
  type OutlineItemSpec,
} from '../testing/outlineFixtures';
import { buildPdf, textBlock, type PageSpec } from '../testing/pdfFixtures';

const documentId = '0b6d2c1e-5b1f-8a3c-9d2e-1f0a2b3c4d5e';
const opened: LocalPdf[] = [];

afterEach(async () => {
  await Promise.all(opened.splice(0).map((pdf) => pdf.close()));
});

async function openWith(pages: PageSpec[], structure: DocumentStructureSpec): Promise<LocalPdf> {
  const pdf = await openPdfBytes(await addDocumentStructure(await buildPdf({ pages }), structure));
  opened.push(pdf);
  return pdf;
}

const entry = (title: string, depth: number, pageIndex: number | null): OutlineEntry => ({ title, depth, pageIndex });
const summary = (sections: DocumentSection[]) => sections.map((s) => [s.title, s.depth, s.pageStart, s.pageEnd]);

describe('title classes', () => {
  it.each([
    ['ch01_interior_v3', isDebrisTitle, true],
    ['blank', isDebrisTitle, true],
    ['Back Pain', isDebrisTitle, true],
    ['cover_v2', isDebrisTitle, true],
    ['Blankets of Snow', isDebrisTitle, false],
    ['Chapter 4 Kidneys', isChapterLikeTitle, true],
    ['12. Drugs', isChapterLikeTitle, true],
    ['第十二章 藥物', isChapterLikeTitle, true],
    ['1990s Medicine', isChapterLikeTitle, false],
    ['\u200BPart II', isPartLikeTitle, true],
    ['IV. Appendices', isPartLikeTitle, true],
    ['第三篇 臨床', isPartLikeTitle, true],
    ['Partial Results', isPartLikeTitle, false],
    ['Preface to the Second Edition', isFrontOrBackMatterTitle, true],
    ['12. Index.', isFrontOrBackMatterTitle, true],
    ['Table of Contents', isFrontOrBackMatterTitle, true],
    ['推薦序', isFrontOrBackMatterTitle, true],
    ['Indexing Methods', isFrontOrBackMatterTitle, false],
    ['Untitled', isPlaceholderOutlineTitle, true],
    ['Bookmark 12', isPlaceholderOutlineTitle, true],
    ['  \u200B ', isPlaceholderOutlineTitle, true],
    ['Untitled Manuscripts', isPlaceholderOutlineTitle, false],
  ])('%s', (title, test, expected) => {
    expect(test(title)).toBe(expected);
  });

  it('cleans white space and trailing marks', () => {
    expect(cleanOutlineTitle('  Renal \n Physiology *† ')).toBe('Renal Physiology');
  });

  it('reads a hostile title of long runs of marks and punctuation in one pass', () => {
    const marks = `${'*'.repeat(300_000)}x`;
    expect(cleanOutlineTitle(marks)).toBe(marks);
    expect(isPlaceholderOutlineTitle(marks)).toBe(false);
    expect(isFrontOrBackMatterTitle(`${' .'.repeat(300_000)}x`)).toBe(false);
  });
});

describe('buildDocumentSections', () => {
  it('fills a page-less entry from the first later deeper entry, even outside its subtree', () => {
    const sections = buildDocumentSections(
      [entry('A', 1, null), entry('B', 1, 5), entry('B.1', 2, 6), entry('C', 0, 9)],
      documentId,
      20,
    );
    expect(summary(sections)).toEqual([
      ['A', 1, 6, 6],
      ['B', 1, 5, 8],
      ['B.1', 2, 6, 8],
      ['C', 0, 9, 19],
    ]);
    expect(sections.map((s) => s.sectionId)).toEqual(['outline-0', 'outline-1', 'outline-2', 'outline-3']);
  });

  it('drops untitled, page-less and out-of-range entries and ends a section on its own page at worst', () => {
    const sections = buildDocumentSections(
      [entry('', 0, 1), entry('One', 0, 2), entry('Two', 0, 2), entry('Lost', 0, null), entry('Far', 0, 40)],
      documentId,
      10,
      { idPrefix: 'detected', source: 'detected-heading' },
    );
    expect(summary(sections)).toEqual([
      ['One', 0, 2, 2],
      ['Two', 0, 2, 9],
    ]);
    expect(sections[0]).toMatchObject({ sectionId: 'detected-0', source: 'detected-heading' });
  });

  it('refuses a book without pages', () => {
    expect(() => buildDocumentSections([], documentId, 0)).toThrow(new RangeError('Page count must be positive'));
  });
});

describe('outline layers', () => {
  it('prunes small roots before the first large root, but not after it', () => {
    const entries = [
      entry('Note on the Text', 0, 0),
      entry('Rivers', 0, 2),
      entry('Aside', 0, 60),
      entry('Mountains', 0, 61),
    ];
    expect(normaliseOutlineRoots(entries, 100).map((e) => e.title)).toEqual(['Rivers', 'Aside', 'Mountains']);
  });

  it('flattens a single book-named root above chapter titles', () => {
    const entries = [
      entry('The Book', 0, 0),
      entry('Chapter 1', 1, 0),
      entry('1.1 Start', 2, 1),
      ...[1, 2, 3].map((i) => entry(`Chapter ${i + 1}`, 1, i * 20)),
    ];
    const sections = selectUsefulOutlineLayer(entries, documentId, 80);
    expect(summary(sections).slice(0, 3)).toEqual([
      ['Chapter 1', 0, 0, 19],
      ['1.1 Start', 1, 1, 19],
      ['Chapter 2', 0, 20, 39],
    ]);
  });

  it('lifts the children of debris roots', () => {
    const entries = [
      entry('ch01_interior_v3', 0, 0),
      entry('Rivers', 1, null),
      entry('Lakes', 1, 40),
      entry('blank', 0, 79),
      entry('Seas', 1, 80),
    ];
    expect(pruneArtifactRoots(entries)).toEqual([entry('Rivers', 0, 0), entry('Lakes', 0, 40), entry('Seas', 0, 80)]);
    const sections = selectUsefulOutlineLayer(entries, documentId, 100);
    expect(sections.map((s) => s.title)).toEqual(['Rivers', 'Lakes', 'Seas']);
  });

  it('judges one root holding nearly the whole book beside single pages not useful', () => {
    const sections = buildDocumentSections([entry('A', 0, 0), entry('Whole', 0, 1), entry('Z', 0, 99)], documentId, 100);
    expect(isUsefulDocumentOutline(sections, 100)).toBe(false);
    expect(isUsefulDocumentOutline(sections.slice(0, 2), 100)).toBe(false);
    expect(isUsefulDocumentOutline(buildDocumentSections([entry('A', 0, 0), entry('B', 0, 50)], documentId, 100), 100)).toBe(true);
  });
});

describe('findReadingSections', () => {
  const sections = buildDocumentSections(
    [entry('Chapter', 0, 10), entry('Early', 1, 10), entry('Late', 1, 18)],
    documentId,
    41,
  ).map((s) => (s.title === 'Early' ? { ...s, pageEnd: 20 } : s.title === 'Late' ? { ...s, pageEnd: 25 } : s));

  it.each([
    [19, 'Late', 'Chapter'],
    [12, 'Early', 'Chapter'],
    [30, 'Chapter', 'Chapter'],
    [5, undefined, undefined],
  ])('page %i', (page, section, chapter) => {
    const found = findReadingSections(sections, page);
    expect(found.section?.title).toBe(section);
    expect(found.chapter?.title).toBe(chapter);
  });
});

describe('extractDocumentOutline', () => {
  it('keeps the chapters of a book with cover, front matter and index', async () => {
    const chapters = [10, 25, 40, 55, 70].map((page, i) => ({ title: `${i + 1}. Topic ${i + 1}`, page }));
    const pdf = await openWith(numberedPages(90), {
      outline: [
        { title: 'cover', page: 0 },
        { title: 'Title Page', page: 1 },
        { title: 'Contents', page: 2 },
        { title: 'Preface', page: 4 },
        ...chapters.slice(0, 4),
        { title: chapters[4].title, named: 'ch5' },
        { title: 'Index', page: 85 },
      ],
      namedDestinations: { ch5: 70 },
    });
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(summary(sections)).toEqual([
      ['1. Topic 1', 0, 10, 24],
      ['2. Topic 2', 0, 25, 39],
      ['3. Topic 3', 0, 40, 54],
      ['4. Topic 4', 0, 55, 69],
      ['5. Topic 5', 0, 70, 89],
    ]);
    expect(sections.every((s) => s.source === 'pdf-outline')).toBe(true);
  });

  it('flattens Part I to III into their chapters', async () => {
    const part = (n: string, first: number) => ({
      title: `Part ${n}`,
      page: first,
      children: [
        { title: `Chapter ${first / 10 + 1}`, page: first, children: [{ title: 'Basics', page: first + 1 }] },
        { title: `Chapter ${first / 10 + 2}`, page: first + 10 },
      ],
    });
    const pdf = await openWith(numberedPages(60), { outline: [part('I', 0), part('II', 20), part('III', 40)] });
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(summary(sections).slice(0, 4)).toEqual([
      ['Chapter 1', 0, 0, 9],
      ['Basics', 1, 1, 9],
      ['Chapter 2', 0, 10, 19],
      ['Chapter 3', 0, 20, 29],
    ]);
    expect(sections.filter((s) => s.depth === 0)).toHaveLength(6);
  });

  it('drops a whole-book root whose children are not chapter-like and takes the next layer', async () => {
    const pdf = await openWith(numberedPages(50), {
      outline: [
        {
          title: 'Field Guide',
          page: 0,
          children: ['Birds', 'Trees', 'Insects', 'Fungi'].map((title, i) => ({ title, page: 2 + i * 12 })),
        },
      ],
    });
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(summary(sections)).toEqual([
      ['Birds', 0, 2, 13],
      ['Trees', 0, 14, 25],
      ['Insects', 0, 26, 37],
      ['Fungi', 0, 38, 49],
    ]);
  });

  it('survives a broken named destination and a destination outside the book', async () => {
    const pdf = await openWith(numberedPages(40), {
      outline: [
        { title: 'Missing Target', named: 'nowhere', children: [{ title: 'Opening', page: 3 }] },
        { title: 'Middle', page: 15 },
        { title: 'Beyond', pageNumber: 400 },
        { title: 'End', page: 30 },
      ],
    });
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(summary(sections)).toEqual([
      ['Missing Target', 0, 3, 14],
      ['Opening', 1, 3, 14],
      ['Middle', 0, 15, 29],
      ['End', 0, 30, 39],
    ]);
  });

  it('fails as a whole when a destination refers to something that is not a page', async () => {
    const pdf = await openWith(numberedPages(20), {
      outline: [
        { title: 'Fine', page: 0 },
        { title: 'Broken', notAPage: true },
        { title: 'Also fine', page: 10 },
      ],
    });
    await expect(extractDocumentOutline(pdf.document, documentId)).rejects.toThrow();
    await expect(readDocumentStructure(pdf.document, documentId)).resolves.toEqual({ outline: [], printedToc: [] });
  });

  it('repairs an Untitled bookmark from the heading on its page', async () => {
    const pages: PageSpec[] = numberedPages(30);
    pages[12] = {
      texts: [
        { text: 'Risk Assessment', x: 72, y: 120, size: 28 },
        { text: 'in Practice', x: 72, y: 154, size: 28 },
        ...textBlock(
          Array.from({ length: 6 }, (_, i) => `Body line ${i + 1} of the section runs on for a while.`),
          { x: 72, y: 220, leading: 14 },
        ),
      ],
    };
    const pdf = await openWith(pages, {
      outline: [
        { title: 'Opening', page: 0 },
        { title: 'Untitled', page: 12 },
        { title: 'Closing', page: 20 },
      ],
    });
    // The page read for its title is on view: the drawing the view had of it stays at hand.
    const shown = await pdf.document.getPage(13);
    const drawing = shown.getOperatorList();
    await drawing;
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(sections.map((s) => s.title)).toEqual(['Opening', 'Risk Assessment in Practice', 'Closing']);
    expect(shown.getOperatorList()).toBe(drawing);
  });

  it('reads a cyclic outline of thousands of entries once, in bounded time', async () => {
    const outline = Array.from({ length: 3000 }, (_, i) => ({ title: `Entry ${i + 1}`, page: i % 200 }));
    const pdf = await openWith(numberedPages(200), { outline, cyclicRoots: true });
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(sections.length).toBeGreaterThan(0);
    expect(sections.length).toBeLessThanOrEqual(3000);
    expect(new Set(sections.map((s) => s.title)).size).toBe(sections.length);
    for (const section of sections) {
      expect(section.pageStart).toBeGreaterThanOrEqual(0);
      expect(section.pageEnd).toBeLessThan(200);
    }
  });

  it('ends a damaged outline of thousands of entries in roots that cover the book once', async () => {
    // 200 chapters, one per page, each with ten sections on its page; the roots and every
    // chapter's sections loop back on themselves, and one entry points beyond the book.
    const outline: OutlineItemSpec[] = Array.from({ length: 200 }, (_, page) => ({
      title: `Chapter ${page + 1}`,
      page,
      children: Array.from({ length: 10 }, (_, i) => ({ title: `Section ${page + 1}.${i + 1}`, page })),
    }));
    outline[100].children!.push({ title: 'Beyond the book', pageNumber: 5000 });
    const pdf = await openWith(numberedPages(200), { outline, cyclicRoots: true, cyclicChildren: true });
    const sections = await extractDocumentOutline(pdf.document, documentId);
    expect(sections).toHaveLength(200 * 11);
    const coverage = new Array<number>(200).fill(0);
    for (const root of sections.filter((s) => s.depth === 0)) {
      for (let page = root.pageStart; page <= root.pageEnd; page += 1) coverage[page] += 1;
    }
    expect(coverage.every((count) => count === 1)).toBe(true);
    expect(sections.every((s) => s.pageEnd < 200 && s.title !== 'Beyond the book')).toBe(true);
  });

  it('gives no sections for a document without outline', async () => {
    const pdf = await openWith(numberedPages(3), {});
    await expect(extractDocumentOutline(pdf.document, documentId)).resolves.toEqual([]);
  });
});
