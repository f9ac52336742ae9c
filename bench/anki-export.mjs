// Times exportAnkiDeck on a 2,000-card deck with excerpts, tags and characters to escape.
// Target: at most 10 ms.
//   node bench/anki-export.mjs [cards]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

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

// The deck's text is one new string of about a million UTF-16 units: touching that much fresh
// memory is a floor no export can go under, and on a virtual machine it costs several
// milliseconds by itself. Timed here on the same size, the median of as many runs.
const units = exportAnkiDeck(cards).length;
const fresh = [];
for (let run = 0; run < 50; run += 1) {
  const started = performance.now();
  new Uint16Array(units).fill(1);
  fresh.push(performance.now() - started);
}
fresh.sort((a, b) => a - b);
console.log(`fresh memory for the deck's text (${units} UTF-16 units): median ${fresh[25].toFixed(2)} ms; export over it: ${(times[25] / fresh[25]).toFixed(2)}`);
