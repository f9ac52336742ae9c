// The ground-truth set: typeset PDFs with the paragraphs a reader expects from each (written by
// tools/reading-truth/), read through the program's own road and scored.
import { readdirSync, readFileSync } from 'node:fs';
import { readPdfDocument, type PageRoad, type ReadParagraph } from './documentReading';
import { scoreReading, type ExpectedParagraph, type TruthScore } from './readingTruth';

const folder = new URL('./fixtures/reading-truth/', import.meta.url);

export interface TruthDocument {
  name: string;
  expected: ExpectedParagraph[];
  pdf: Uint8Array;
}

export interface TruthReading {
  name: string;
  pages: PageRoad[];
  output: ReadParagraph[];
  score: TruthScore<ReadParagraph>;
}

/** The set's documents, by name. */
export function truthDocuments(): TruthDocument[] {
  return readdirSync(folder)
    .filter((file) => file.endsWith('.expected.json'))
    .sort()
    .map((file) => {
      const name = file.slice(0, -'.expected.json'.length);
      const record = JSON.parse(readFileSync(new URL(file, folder), 'utf8')) as { paragraphs: ExpectedParagraph[] };
      return { name, expected: record.paragraphs, pdf: new Uint8Array(readFileSync(new URL(`${name}.pdf`, folder))) };
    });
}

/** Reads one document of the set and scores its reading. */
export async function readTruthDocument(document: TruthDocument): Promise<TruthReading> {
  const pages = await readPdfDocument(document.pdf, document.name);
  const output = pages.flatMap((page) => page.paragraphs);
  return { name: document.name, pages, output, score: scoreReading(document.expected, output) };
}
