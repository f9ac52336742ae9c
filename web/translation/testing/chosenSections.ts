// The sections a book ends up with, as the program chooses them on opening: its structure (outline
// and printed contents) and the headings of a complete book map, read from the PDF bytes.
import { type LocalPdf, chooseDocumentSections, readDocumentStructure, type ChosenSections } from '../../pdf';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { bookMapHeadingRecords } from '../bookMap/bookMap';
import { buildBookMap } from '../bookMap/bookMapBuilder';

/** Opens the bytes, reads the structure and builds the book map, then chooses; the opened PDF is
 * added to `opened` for the test to close. */
export async function chosenSectionsOf(bytes: Uint8Array, documentId: string, opened: LocalPdf[]): Promise<ChosenSections> {
  const pdf = await openPdfBytes(bytes);
  opened.push(pdf);
  const pageCount = pdf.document.numPages;
  const structure = await readDocumentStructure(pdf.document, documentId);
  const map = await buildBookMap({
    document: pdf.document,
    documentId,
    pageCount,
    sections: structure.outline,
    currentPage: 0,
    store: undefined,
    signal: new AbortController().signal,
    onMap: () => undefined,
    sleep: async () => undefined,
  });
  return chooseDocumentSections({ documentId, pageCount, ...structure, headings: bookMapHeadingRecords(map!) });
}
