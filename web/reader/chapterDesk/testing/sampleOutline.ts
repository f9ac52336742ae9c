// The sample book's real outline as the desk reads it, with the Chinese titles the program ships for it.
import { readFileSync } from 'node:fs';
import { extractDocumentOutline } from '../../../pdf';
import { openPdfBytes } from '../../../pdf/testing/nodePdf';
import { sampleBookBytes } from '../../../pdf/testing/pageReading';
import { deriveDocumentId, type DocumentSection } from '../../../store';

export const sampleDocumentId = deriveDocumentId('5c545c76a3e85543bdf04a38f041e4fbc3e2eeadce6b7168c710c20e100cf941');
export const samplePageCount = 31;

/** The sample book's built-in translations, as the program ships them. */
export const sampleTranslations = JSON.parse(readFileSync(new URL('../../../app/sampleBook/sampleBookTranslations.json', import.meta.url), 'utf8')) as {
  contentsTitles: Record<string, string>;
  pages: { pageIndex: number; sections: { blockId: string; excerpt: string; heading: string; navigationOnly?: boolean; body: string }[] }[];
};

/** The sample book's outline as the desk reads it from the file. */
export async function readSampleOutline(): Promise<DocumentSection[]> {
  const pdf = await openPdfBytes(sampleBookBytes());
  try {
    return await extractDocumentOutline(pdf.document, sampleDocumentId);
  } finally {
    await pdf.close();
  }
}

/** The shipped Chinese titles of the outline's entries, by section id. */
export const sampleOutlineTitles = (sections: readonly DocumentSection[]): Record<string, string> =>
  Object.fromEntries(
    sections.filter((section) => section.title in sampleTranslations.contentsTitles).map((section) => [section.sectionId, sampleTranslations.contentsTitles[section.title]]),
  );
