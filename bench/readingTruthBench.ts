import { readTruthDocument, truthDocuments, type TruthReading } from '../web/pdf/testing/readingTruthSet';
import { formatScore, totalScore } from '../web/pdf/testing/readingTruth';
import type { ReadParagraph } from '../web/pdf/testing/documentReading';

const shown = 160;

function clip(text: string): string {
  const flat = text.replace(/\s+/gu, ' ').trim();
  return flat.length > shown ? `${flat.slice(0, shown)}…` : flat;
}

const context = 36;

/** Where two texts part, with a little of each around it; white space collapsed. */
function difference(expected: string, read: string): string {
  const [a, b] = [expected, read].map((text) => text.normalize('NFKC').replace(/\s+/gu, ' ').trim());
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) at += 1;
  const around = (text: string) => JSON.stringify(text.slice(Math.max(0, at - context), at + context));
  return `at ${at}: expected ${around(a)}, read ${around(b)}`;
}

function byPage(paragraphs: readonly ReadParagraph[]): Map<number, ReadParagraph[]> {
  const pages = new Map<number, ReadParagraph[]>();
  for (const paragraph of paragraphs) pages.set(paragraph.pageIndex, [...(pages.get(paragraph.pageIndex) ?? []), paragraph]);
  return pages;
}

/** What a reading got wrong, for the one who mends it. */
function details({ name, score, pages }: TruthReading): string[] {
  const lines = [`--- ${name}: ${pages.length} pages (${pages.map((page) => `${page.pageIndex + 1} ${page.triage}`).join('; ')})`];
  for (const { index, expected, nearest } of score.missing) {
    lines.push(`  missing #${index} ${expected.kind}: ${clip(expected.text)}`);
    lines.push(`      nearest: ${nearest ? `p${nearest.pageIndex + 1} ${nearest.kind} (${nearest.role}): ${clip(nearest.text)}` : '(none)'}`);
    if (nearest) lines.push(`      differs ${difference(expected.text, nearest.text)}`);
  }
  for (const line of score.droppedLines) lines.push(`  dropped line: ${line}`);
  for (const { entry, after } of score.orderErrors) {
    lines.push(`  order: ${entry.kind} "${clip(entry.text).slice(0, 70)}" comes before ${after.kind} "${clip(after.text).slice(0, 70)}"`);
  }
  for (const { word, found } of score.brokenWords) lines.push(`  broken word: ${word} read as "${found}"`);
  for (const [page, paragraphs] of byPage(score.unexpected)) {
    lines.push(`  not expected, p${page + 1}: ${paragraphs.map((paragraph) => `${paragraph.kind} (${paragraph.role}) ${JSON.stringify(clip(paragraph.text))}`).join(' | ')}`);
  }
  for (const paragraph of score.repeated) lines.push(`  read twice: p${paragraph.pageIndex + 1} ${paragraph.kind} (${paragraph.role}): ${clip(paragraph.text)}`);
  return lines;
}

/** Reads every ground-truth PDF and prints a line per file and the total; with `verbose`, what went wrong. */
export async function runReadingTruthBench({ verbose = false, names = [] as string[] } = {}): Promise<void> {
  const documents = truthDocuments().filter((document) => names.length === 0 || names.includes(document.name));
  if (documents.length === 0) throw new Error(`reading truth: no ground-truth document named ${names.join(', ')}`);
  const readings: TruthReading[] = [];
  for (const document of documents) readings.push(await readTruthDocument(document));
  if (verbose) for (const reading of readings) console.log(details(reading).join('\n'));
  for (const reading of readings) console.log(`${reading.name}: ${formatScore(reading.score)}`);
  console.log(`reading truth: ${formatScore(totalScore(readings.map((reading) => reading.score)))}`);
}
