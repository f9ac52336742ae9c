import { readFileSync } from 'node:fs';
import { PDFDocument, PDFName } from 'pdf-lib';
import { afterEach, describe, expect, it } from 'vitest';
import { deriveDocumentId, type DocumentSection } from '../../store';
import { chosenSectionsOf } from '../../translation/testing/chosenSections';
import type { LocalPdf } from '../open/openLocalPdf';

/**
 * The committed typeset book (tools/pdf-fixtures/make-realistic-pdfs.mjs) has an outline, a
 * printed contents page and numbered chapter headings; each source alone must give its chapters.
 */

const bookBytes = new Uint8Array(readFileSync(new URL('../testing/fixtures/realistic-book.pdf', import.meta.url)));
const documentId = deriveDocumentId('realistic book');
const opened: LocalPdf[] = [];

afterEach(async () => {
  await Promise.all(opened.splice(0).map((pdf) => pdf.close()));
});

async function variant(edit: (document: PDFDocument) => void): Promise<Uint8Array> {
  const document = await PDFDocument.load(bookBytes);
  edit(document);
  return document.save();
}

const withoutOutline = (document: PDFDocument) => document.catalog.delete(PDFName.of('Outlines'));
const contentsPageIndex = 1;

const chosenSections = (bytes: Uint8Array) => chosenSectionsOf(bytes, documentId, opened);

/** The numbered chapters as [title without its number, first page]. */
function chapters(sections: readonly DocumentSection[], shift = 0): Array<[string, number]> {
  return sections
    .filter((section) => section.depth === 0 && /^\d+\s/u.test(section.title))
    .map((section) => [section.title.replace(/^\d+\s+/u, ''), section.pageStart + shift]);
}

describe('the typeset book', () => {
  const expected: Array<[string, number]> = [
    ['The Heart at Work', 2],
    ['Rhythm', 4],
  ];

  it('gets its chapters from the outline', async () => {
    const chosen = await chosenSections(bookBytes);
    expect(chosen.origin).toBe('outline');
    expect(chapters(chosen.sections)).toEqual(expected);
  });

  it('gets the same chapters from its contents page once the outline is removed', async () => {
    const chosen = await chosenSections(await variant(withoutOutline));
    expect(chosen.origin).toBe('printed-toc');
    expect(chapters(chosen.sections)).toEqual(expected);
    expect(chosen.sections.find((s) => s.depth === 1)).toMatchObject({ title: '1.1 Pressure and Volume', pageStart: 3 });
  });

  it('gets the same chapters from its headings once outline and contents page are removed', async () => {
    const bytes = await variant((document) => {
      withoutOutline(document);
      document.removePage(contentsPageIndex);
    });
    const chosen = await chosenSections(bytes);
    expect(chosen.origin).toBe('detected');
    expect(chapters(chosen.sections, 1)).toEqual(expected);
  });
});
