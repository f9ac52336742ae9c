import { afterEach, describe, expect, it } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { buildPdf, textBlock, type PageSpec, type TextSpec } from '../../pdf/testing/pdfFixtures';
import { deriveDocumentId } from '../../store';
import { chosenSectionsOf } from '../testing/chosenSections';

/** Books without outline or contents page: their sections come from the headings the book map collects. */

const documentId = deriveDocumentId('headings only');
const opened: LocalPdf[] = [];

afterEach(async () => {
  await Promise.all(opened.splice(0).map((pdf) => pdf.close()));
});

const body = (page: number): TextSpec[] =>
  textBlock(
    Array.from({ length: 8 }, (_, i) => `Line ${i + 1} of page ${page + 1} carries the running text of the book.`),
    { x: 72, y: 320, leading: 14 },
  );

const sectionsOf = async (pages: PageSpec[]) => chosenSectionsOf(await buildPdf({ pages }), documentId, opened);

describe('sections from headings', () => {
  it('gives a book its chapters from labelled chapter openings', async () => {
    const titles: Record<number, string[]> = { 3: ['The Heart', 'and Lungs'] };
    const pages = Array.from({ length: 60 }, (_, page): PageSpec => {
      if (page % 12 !== 0) return { texts: body(page) };
      const number = page / 12 + 1;
      const lines = titles[number] ?? [`Topic ${number}`];
      return {
        texts: [
          { text: `Chapter ${number}`, x: 72, y: 100, size: 14 },
          ...lines.map((text, i) => ({ text, x: 72, y: 150 + i * 32, size: 26 })),
          ...body(page),
        ],
      };
    });
    const chosen = await sectionsOf(pages);
    expect(chosen.origin).toBe('detected');
    expect(chosen.sections.map((s) => [s.title, s.pageStart])).toEqual([
      ['Chapter 1: Topic 1', 0],
      ['Chapter 2: Topic 2', 12],
      ['Chapter 3: The Heart and Lungs', 24],
      ['Chapter 4: Topic 4', 36],
      ['Chapter 5: Topic 5', 48],
    ]);
  });

  it('gives a 25-page paper its conventional sections', async () => {
    const headings: Record<number, string> = { 0: 'ABSTRACT', 1: 'INTRODUCTION', 6: 'METHODS', 12: 'RESULTS', 20: 'DISCUSSION' };
    const pages = Array.from({ length: 25 }, (_, page): PageSpec => ({
      texts: [...(headings[page] ? [{ text: headings[page], x: 72, y: 120, size: 12 }] : []), ...body(page)],
    }));
    const chosen = await sectionsOf(pages);
    expect(chosen.origin).toBe('short-document');
    expect(chosen.sections.map((s) => [s.title, s.pageStart, s.pageEnd])).toEqual([
      ['ABSTRACT', 0, 0],
      ['INTRODUCTION', 1, 5],
      ['METHODS', 6, 11],
      ['RESULTS', 12, 19],
      ['DISCUSSION', 20, 24],
    ]);
  });

  it('gives a 10-page handout one section per page', async () => {
    const pages = Array.from({ length: 10 }, (_, page): PageSpec => ({
      texts: [...(page === 0 ? [{ text: 'WELCOME', x: 72, y: 120, size: 12 }] : []), ...body(page)],
    }));
    const chosen = await sectionsOf(pages);
    expect(chosen.origin).toBe('document-page');
    expect(chosen.sections.map((s) => s.title)).toEqual(Array.from({ length: 10 }, (_, i) => `第 ${i + 1} 頁`));
  });
});
