import { readTruthDocument, truthDocuments, type TruthReading } from '../web/pdf/testing/readingTruthSet';
import { formatScore, totalScore } from '../web/pdf/testing/readingTruth';

const shown = 160;

function clip(text: string): string {
  const flat = text.replace(/\s+/gu, ' ').trim();
  return flat.length > shown ? `${flat.slice(0, shown)}…` : flat;
}

/** What a reading got wrong, for the one who mends it. */
function details({ name, score, pages }: TruthReading): string[] {
  const lines = [`--- ${name}: ${pages.length} pages (${pages.map((page) => `${page.pageIndex + 1} ${page.triage}`).join('; ')})`];
  for (const { index, expected, nearest } of score.missing) {
    lines.push(`  missing #${index} ${expected.kind}: ${clip(expected.text)}`);
    lines.push(`      nearest: ${nearest ? `p${nearest.pageIndex + 1} ${clip(nearest.text)}` : '(none)'}`);
  }
  for (const line of score.droppedLines) lines.push(`  dropped line: ${line}`);
  for (const { entry, after } of score.orderErrors) {
    lines.push(`  order: ${entry.kind} "${clip(entry.text).slice(0, 70)}" comes before ${after.kind} "${clip(after.text).slice(0, 70)}"`);
  }
  for (const { word, found } of score.brokenWords) lines.push(`  broken word: ${word} read as "${found}"`);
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
