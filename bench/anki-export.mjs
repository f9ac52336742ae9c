// Times exportAnkiDeck on a 2,000-card deck with excerpts, tags and characters to escape.
// Target: at most 10 ms. The deck's digest is checked against the one pinned for its size, so a
// faster export cannot change a byte of the text unnoticed.
//   node bench/anki-export.mjs [cards]
import { createHash } from 'node:crypto';
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

/** Digests of the deck's text (as UTF-8) by card count, as the export wrote it before any speed work. */
const pinnedDigests = new Map([
  [2000, '9cdb73f5161a235caf16bc517c4d82ded33b17c0cefeb2099a7d161c3fa8ea7b'],
  [20, '6f1e386027f022a26cc86cc16deaface6c2adfc842ef8882684d748072d2b344'],
]);

printMachineLoad();

const count = Number(process.argv[2] ?? 2000);
const { exportAnkiDeck } = await importWebModule(new URL('../web/study/exports/ankiDeck.ts', import.meta.url));
const cards = Array.from({ length: count }, (_, n) => ({
  front: `第 ${n + 1} 張：細胞膜 <b>&</b> "選擇性"\t通透`,
  back: `磷脂雙層由親水頭部與疏水尾部組成。\n第 ${n + 1} 段說明。`.repeat(3),
  sourceExcerpt: 'The plasma membrane is a selectively permeable barrier.\r\n'.repeat(4),
  tags: ['Introduction to Psychology', '第一章'],
}));

for (let warm = 0; warm < 20; warm += 1) exportAnkiDeck(cards);
const times = [];
for (let run = 0; run < 50; run += 1) {
  const started = performance.now();
  exportAnkiDeck(cards);
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
console.log(
  `exportAnkiDeck, ${count} cards: median ${times[25].toFixed(2)} ms, worst ${times.at(-1).toFixed(2)} ms (target ≤ 10 ms)`,
);
console.log(`median's ${ratioToReference(times[25], referenceWorkMs())}`);

// The deck's text is one new string of about a million UTF-16 units: writing that much into fresh
// memory is a floor no export that returns the deck as one string can go under, and on a virtual
// machine its page faults cost several milliseconds by themselves. Timed here as the deck's own
// finished lines joined into one new string, the median of as many runs.
const deck = exportAnkiDeck(cards);
const finishedLines = deck.split('\n').map((line) => [...line].join(''));
const floor = [];
for (let run = 0; run < 50; run += 1) {
  const started = performance.now();
  finishedLines.join('\n');
  floor.push(performance.now() - started);
}
floor.sort((a, b) => a - b);
console.log(
  `joining the deck's finished lines into one new string (${deck.length} UTF-16 units): median ${floor[25].toFixed(2)} ms; export over it: ${(times[25] / floor[25]).toFixed(2)}`,
);

const digest = createHash('sha256').update(deck).digest('hex');
const pinned = pinnedDigests.get(count);
const verdict = pinned === undefined ? 'no digest pinned for this size' : digest === pinned ? 'as pinned' : `DIFFERS from the pinned ${pinned}`;
console.log(`digest of the deck: ${digest} (${verdict})`);
if (pinned !== undefined && digest !== pinned) process.exitCode = 1;
