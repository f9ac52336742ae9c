// Times layoutConceptMap on a map of 500 nodes and 1,000 edges (a layered graph with a few
// cycles, edges to unknown nodes and self-loops). Target: at most 50 ms.
//   node bench/concept-map-layout.mjs [nodes] [edges]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

printMachineLoad();

const nodeCount = Number(process.argv[2] ?? 500);
const edgeCount = Number(process.argv[3] ?? 1000);
const { layoutConceptMap } = await importWebModule(new URL('../web/study/conceptMap/layoutConceptMap.ts', import.meta.url));
const blocks = ['7c3d4e5f-6071-4c8d-ae9f-000000000001'];
const nodes = Array.from({ length: nodeCount }, (_, n) => ({ id: `n${n}`, label: `概念 ${n}`, sourceBlockIds: blocks }));
let seed = 7;
const next = () => (seed = (seed * 48271) % 2147483647) / 2147483647;
const edges = Array.from({ length: edgeCount }, (_, n) => {
  const from = Math.floor(next() * nodeCount);
  // Mostly forward edges; every 50th goes back (a cycle), every 97th to an unknown node.
  const to = n % 97 === 0 ? 'missing' : `n${n % 50 === 0 ? Math.floor(next() * (from + 1)) : Math.min(nodeCount - 1, from + 1 + Math.floor(next() * 20))}`;
  return { id: `e${n}`, from: `n${from}`, to, label: `關係 ${n}`, sourceBlockIds: blocks };
});
const map = { title: 'bench', nodes, edges };

for (let warm = 0; warm < 20; warm += 1) layoutConceptMap(map);
const times = [];
for (let run = 0; run < 50; run += 1) {
  const started = performance.now();
  layoutConceptMap(map);
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
console.log(
  `layoutConceptMap, ${nodeCount} nodes and ${edgeCount} edges: median ${times[25].toFixed(2)} ms, worst ${times.at(-1).toFixed(2)} ms (target ≤ 50 ms)`,
);
console.log(`median's ${ratioToReference(times[25], referenceWorkMs())}`);
