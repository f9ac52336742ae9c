import { afterEach, describe, expect, it } from 'vitest';
import type { DocumentSection } from '../../store';
import { assembleTocLines, detectColumnDivider, tocRows, type TocLine } from './contentsLines';
import { isContentsPage, parsePrintedTocPage } from './contentsEntries';
import {
  buildPrintedTocSections,
  demoteRepeatedTocEntries,
  extractPrintedTocSections,
  longestConsecutiveRun,
} from './contentsPageSections';
import type { LocalPdf } from '../open/openLocalPdf';
import { openPdfBytes } from '../testing/nodePdf';
import { addDocumentStructure, numberedPages, type PageLabelRange } from '../testing/outlineFixtures';
import { buildPdf, type PageSpec, type TextSpec } from '../testing/pdfFixtures';

const documentId = '0b6d2c1e-5b1f-8a3c-9d2e-1f0a2b3c4d5e';
const opened: LocalPdf[] = [];

afterEach(async () => {
  await Promise.all(opened.splice(0).map((pdf) => pdf.close()));
});

const line = (text: string, indent = 72): TocLine => ({ text, indent });
const summary = (sections: DocumentSection[]) => sections.map((s) => [s.title, s.depth, s.pageStart, s.pageEnd]);

/** A contents page: heading, then one text item per line, 18 points apart. */
function contentsPage(lines: ReadonlyArray<string | TextSpec>): PageSpec {
  return {
    texts: [
      { text: 'Contents', x: 72, y: 80, size: 18 },
      ...lines.map((entry, i) => (typeof entry === 'string' ? { text: entry, x: 72, y: 120 + i * 18 } : entry)),
    ],
  };
}

/** A book whose pages show a heading wherever `headings` says, and the given contents page at index 2. */
async function openBook(
  pageCount: number,
  contents: PageSpec,
  headings: Record<number, string>,
  pageLabels?: PageLabelRange[],
): Promise<LocalPdf> {
  const pages: PageSpec[] = numberedPages(pageCount);
  pages[2] = contents;
  for (const [page, title] of Object.entries(headings)) {
    pages[Number(page)] = { texts: [{ text: title, x: 72, y: 120, size: 24 }, ...pages[Number(page)].texts] };
  }
  const bytes = await buildPdf({ pages });
  const pdf = await openPdfBytes(pageLabels ? await addDocumentStructure(bytes, { pageLabels }) : bytes);
  opened.push(pdf);
  return pdf;
}

describe('parsePrintedTocPage', () => {
  it('reads dot leaders and wide gaps, with depth from section numbers', () => {
    const entries = parsePrintedTocPage([
      line('Contents'),
      line('1 Introduction ........ 1'),
      line('1.1 Scope · · · · 3'),
      line('2 Methods    15'),
      line('Preface .... xi'),
      line('Figure 3 Flow ..... 22'),
    ]);
    expect(entries).toEqual([
      { title: '1 Introduction', label: '1', depth: 0 },
      { title: '1.1 Scope', label: '3', depth: 1 },
      { title: '2 Methods', label: '15', depth: 0 },
      { title: 'Preface', label: 'xi', depth: 0 },
    ]);
  });

  it('joins a wrapped title from the last two remembered lines', () => {
    const entries = parsePrintedTocPage([
      line('An Overlong Opening'),
      line('Principles of Renal'),
      line('Physiology and Fluid'),
      line('Balance ........ 37'),
      line('Part 2'),
      line('Kidneys ........ 41'),
    ]);
    expect(entries.map((e) => e.title)).toEqual(['Principles of Renal Physiology and Fluid Balance', 'Kidneys']);
  });

  it('takes depth from indent levels and labelled titles', () => {
    const entries = parsePrintedTocPage([
      line('Chapter 1 Cells ..... 1', 72),
      line('Membranes ..... 4', 90),
      line('Transport ..... 9', 91),
      line('Deep detail ..... 10', 110),
      line('Tissues ..... 12', 72),
    ]);
    expect(entries.map((e) => [e.title, e.depth])).toEqual([
      ['Chapter 1 Cells', 0],
      ['Membranes', 1],
      ['Transport', 1],
      ['Deep detail', 2],
      ['Tissues', 0],
    ]);
  });

  it.each([
    [['Contents', 'A ..... 1', 'B ..... 2', 'C ..... 3'], true],
    [['A ..... 1', 'B ..... 2', 'C ..... 3'], false],
    [['A ..... 1', 'B ..... 2', 'C ..... 3', 'D ..... 4', 'E ..... 5'], true],
  ])('contents page %#', (texts, expected) => {
    const lines = texts.map((text) => line(text.replace(/^([A-E]) /u, '$1$1$1 ')));
    expect(isContentsPage(lines, parsePrintedTocPage(lines))).toBe(expected);
  });
});

describe('contents columns', () => {
  const item = (text: string, x: number, y: number, width = text.length * 5) => ({ str: text, transform: [10, 0, 0, 10, x, y], width });

  it('reads the left column first, then the right', () => {
    const items = Array.from({ length: 6 }, (_, i) => [
      item(`Left topic number ${i + 1}`, 50, 700 - i * 20, 150),
      item(`${i + 1}`, 240, 700 - i * 20, 10),
      item(`Right topic number ${i + 1}`, 320, 701 - i * 20, 150),
      item(`${i + 20}`, 520, 700 - i * 20, 10),
    ]).flat();
    const rows = tocRows(items);
    const divider = detectColumnDivider(rows);
    expect(divider).toBeGreaterThan(250);
    expect(divider).toBeLessThan(320);
    const lines = assembleTocLines(rows, divider);
    expect(lines.map((l) => l.text).slice(5, 7)).toEqual(['Left topic number 6    6', 'Right topic number 1    20']);
  });

  it('keeps one column when a side has fewer than five rows', () => {
    const items = Array.from({ length: 4 }, (_, i) => [
      item(`Left topic number ${i + 1}`, 50, 700 - i * 20, 150),
      item(`Right topic number ${i + 1}`, 320, 700 - i * 20, 150),
    ]).flat();
    expect(detectColumnDivider(tocRows(items))).toBeUndefined();
  });
});

describe('building printed contents sections', () => {
  const paged = (title: string, pageIndex: number, depth = 0) => ({ title, label: '1', depth, pageIndex });

  it('gives nothing when more than a quarter of the entries jump backwards', () => {
    const entries = [paged('One', 5), paged('Two', 40), paged('Three', 20), paged('Four', 60), paged('Five', 30)];
    expect(buildPrintedTocSections(entries, documentId, 80)).toEqual([]);
    expect(buildPrintedTocSections(entries.slice(0, 4), documentId, 80).map((s) => s.title)).toEqual([
      'One',
      'Two',
      'Four',
    ]);
  });

  it('puts a second entry on the same page, and repeated titles, a level down', () => {
    expect(
      demoteRepeatedTocEntries([paged('Alpha', 5), paged('Beta', 5), paged('Gamma', 5), paged('Summary', 9), paged('Summary', 20)]).map(
        (e) => e.depth,
      ),
    ).toEqual([0, 1, 2, 1, 1]);
  });

  it('finds the longest consecutive run, the first on ties', () => {
    expect(longestConsecutiveRun([3, 4, 5, 9])).toEqual([3, 4, 5]);
    expect(longestConsecutiveRun([1, 2, 7, 8])).toEqual([1, 2]);
  });
});

describe('extractPrintedTocSections', () => {
  const titles = ['Kidney Structure', 'Filtration and Flow', 'Acid and Base Balance'];

  it('finds a printed-page offset of 14 from the titles on the pages', async () => {
    const contents = contentsPage([
      `${titles[0]} ........ 1`,
      `${titles[1]} ........ 15`,
      `${titles[2]} ........ 37`,
    ]);
    const pdf = await openBook(60, contents, { 14: titles[0], 28: titles[1], 50: titles[2] });
    const sections = await extractPrintedTocSections(pdf.document, documentId);
    expect(summary(sections)).toEqual([
      [titles[0], 0, 14, 27],
      [titles[1], 0, 28, 49],
      [titles[2], 0, 50, 59],
    ]);
    expect(sections[0]).toMatchObject({ sectionId: 'printed-toc-0', source: 'detected-heading' });
  });

  it('resolves printed numbers through roman-then-decimal page labels', async () => {
    const contents = contentsPage(['Preface ........ vii', ...[1, 15, 37].map((n, i) => `${titles[i]} ........ ${n}`)]);
    const pdf = await openBook(60, contents, {}, [
      { startPage: 0, style: 'r' },
      { startPage: 12, style: 'D' },
    ]);
    const sections = await extractPrintedTocSections(pdf.document, documentId);
    expect(summary(sections)).toEqual([
      ['Preface', 0, 6, 11],
      [titles[0], 0, 12, 25],
      [titles[1], 0, 26, 47],
      [titles[2], 0, 48, 59],
    ]);
  });

  it('reads a two-column page left column first', async () => {
    const left = ['Cells and Tissues', 'Blood and Lymph', 'Muscles at Work', 'Nerves and Senses', 'Skin and Bones'].map((t) => `${t} of the Body`);
    const right = ['Heart and Vessels', 'Lungs and Breath', 'Gut and Digestion', 'Kidney and Urine', 'Glands and Hormones'];
    const texts: TextSpec[] = [];
    left.forEach((title, i) => {
      texts.push({ text: title, x: 50, y: 140 + i * 18 }, { text: String(4 + i * 10), x: 200, y: 140 + i * 18 });
    });
    right.forEach((title, i) => {
      texts.push({ text: title, x: 320, y: 140 + i * 18 }, { text: String(54 + i * 10), x: 520, y: 140 + i * 18 });
    });
    const pdf = await openBook(120, { texts: [{ text: 'Contents', x: 50, y: 90, size: 18 }, ...texts] }, {}, [
      { startPage: 0, style: 'r' },
      { startPage: 10, style: 'D' },
    ]);
    const sections = await extractPrintedTocSections(pdf.document, documentId);
    expect(sections.map((s) => s.title)).toEqual([...left, ...right]);
    expect(sections.map((s) => s.pageStart)).toEqual([13, 23, 33, 43, 53, 63, 73, 83, 93, 103]);
  });

  it('leaves alone the drawing a view already had of a page it reads', async () => {
    const contents = contentsPage(titles.map((title, i) => `${title} ........ ${1 + i * 10}`));
    const pdf = await openBook(20, contents, {});
    const shown = await pdf.document.getPage(3);
    const drawing = shown.getOperatorList();
    await drawing;
    await extractPrintedTocSections(pdf.document, documentId);
    // pdf.js hands back the list it holds; a page cleaned up would ask its worker for a new one.
    expect(shown.getOperatorList()).toBe(drawing);
  });

  it('gives nothing for a book without contents pages', async () => {
    const pdf = await openBook(20, { texts: [{ text: 'Just a page', x: 72, y: 100 }] }, {});
    await expect(extractPrintedTocSections(pdf.document, documentId)).resolves.toEqual([]);
  });
});
