// Times parseLearningArchive on an archive of just under 8 MiB: 50 books of anchored notes,
// cards, terms and corrections, parsed and validated. Target: at most 500 ms.
//   node bench/learning-archive-parse.mjs [runs]
import { createHash } from 'node:crypto';
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

printMachineLoad();

const runs = Number(process.argv[2] ?? 10);
const { parseLearningArchive } = await importWebModule(new URL('../web/study/archive/parseLearningArchive.ts', import.meta.url));
const sha = (text) => createHash('sha256').update(text).digest('hex');
const id = (prefix, n) => `${prefix}-4e5f-4a6b-8c7d-${n.toString(16).padStart(12, '0')}`;
const time = '2026-03-01T08:00:00.000Z';
let serial = 0;

function book(b) {
  const documentId = id('1a1b2c3d', b);
  const contentHash = sha(`book ${b}`);
  const anchor = (pageIndex) => ({
    anchorId: id('3c1b2c3d', (serial += 1)),
    documentId,
    documentHash: contentHash,
    pageIndex,
    rects: [{ x: 0.1, y: 0.2, width: 0.5, height: 0.05 }],
    selectedText: 'The nephron filters blood.',
    contextHash: sha('context'),
    anchorVersion: 1,
    quote: { exact: 'The nephron filters blood.', prefix: '前文', suffix: '後文', sourceBlockIds: [id('2b1b2c3d', pageIndex)] },
    createdAt: time,
  });
  const notes = Array.from({ length: 60 }, (_, n) => ({
    noteId: id('4d1b2c3d', (serial += 1)),
    documentId,
    pageIndex: n,
    sourceAnchor: anchor(n),
    selectedQuote: { text: '腎元過濾血液。', kind: 'translation' },
    sourceExcerpt: 'The glomerulus filters plasma into the tubule. '.repeat(4),
    body: '腎小球把血漿過濾進腎小管，再由腎小管回收水分與鹽類。'.repeat(3),
    createdAt: time,
    updatedAt: time,
  }));
  const flashcards = Array.from({ length: 60 }, (_, n) => ({
    cardId: id('5e1b2c3d', (serial += 1)),
    documentId,
    pageIndex: n,
    front: '腎小球過濾的驅動力是什麼？',
    back: '腎小球微血管的靜水壓。'.repeat(3),
    sourceExcerpt: 'Filtration is driven by hydrostatic pressure.',
    evidenceBlockIds: [id('2b1b2c3d', n)],
    sourceAnchor: anchor(n),
    tags: ['第一章'],
    repetitions: 0,
    intervalDays: 0,
    easeFactor: 2.5,
    createdAt: time,
    updatedAt: time,
  }));
  const glossary = Array.from({ length: 80 }, (_, n) => ({
    termId: id('6f1b2c3d', (serial += 1)),
    documentId,
    sourceTerm: `term ${n}`,
    targetTerm: `術語 ${n}`,
    sourceBlockIds: [],
    createdAt: time,
  }));
  const userOverrides = Array.from({ length: 30 }, (_, n) => ({
    overrideId: id('7a1b2c3d', (serial += 1)),
    documentId,
    kind: 'translation',
    targetKey: `block-${n}`,
    baseDocumentHash: contentHash,
    baseHash: sha(`base ${n}`),
    value: '修訂後的譯文。'.repeat(4),
    pageIndex: n,
    language: 'zh-TW',
    createdAt: time,
    updatedAt: time,
  }));
  return { document: { documentId, contentHash, title: `第 ${b} 本書`, pageCount: 400 }, notes, flashcards, glossary, userOverrides };
}

const archive = { kind: 'quillmere-learning-archive', version: 2, exportedAt: time, books: [] };
let text = JSON.stringify(archive);
for (let b = 1; b <= 50; b += 1) {
  const candidate = JSON.stringify({ ...archive, books: [...archive.books, book(b)] });
  if (Buffer.byteLength(candidate) > 8_388_608) break;
  archive.books.push(JSON.parse(candidate).books.at(-1));
  text = candidate;
}
const bytes = Buffer.byteLength(text);

for (let warm = 0; warm < 2; warm += 1) parseLearningArchive(text);
const times = [];
for (let run = 0; run < runs; run += 1) {
  const started = performance.now();
  parseLearningArchive(text);
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
console.log(
  `parseLearningArchive, ${(bytes / 1_048_576).toFixed(2)} MiB (${archive.books.length} books): median ${times[Math.floor(runs / 2)].toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (target ≤ 500 ms)`,
);
console.log(`median's ${ratioToReference(times[Math.floor(runs / 2)], referenceWorkMs())}`);
