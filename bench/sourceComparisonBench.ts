import { performance } from 'node:perf_hooks';
import { compareSources, type ResearchSource } from '../web/sources/research/sourceComparison';

const words = ['risk', 'factor', 'method', 'limit', 'result', 'sample', 'cohort', 'measure', 'effect', 'bias'];

function source(id: string, passages: number, offset: number): ResearchSource {
  return {
    id,
    title: `Source ${id}`,
    passages: Array.from({ length: passages }, (_, index) => {
      const n = index + offset;
      const text = Array.from({ length: 24 }, (_, word) => words[(n * 7 + word * 3) % words.length]).join(' ');
      return { id: `${id}-${index}`, text: `${text} (${n}).`, label: `第 ${index + 1} 段` };
    }),
  };
}

/** A keyword search over the largest comparison: 10,000 passages in three sources. */
export function runSourceComparisonBench(): void {
  const sources = [source('a', 4000, 0), source('b', 4000, 4000), source('c', 2000, 8000)];
  const ids = sources.map((entry) => entry.id);
  const characters = sources.reduce((sum, entry) => sum + entry.passages.reduce((total, passage) => total + passage.text.length + passage.label.length, 0), 0);
  const times: number[] = [];
  let matches = 0;
  for (let pass = 0; pass < 7; pass += 1) {
    const started = performance.now();
    const result = compareSources(sources, ids, '  Risk   FACTOR 12 ');
    times.push(performance.now() - started);
    matches = result.sourceResults.reduce((sum, entry) => sum + entry.matches.length, 0);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`10,000 passages, ${characters.toLocaleString()} characters, ${matches} matches`);
  console.log(`search: median ${median.toFixed(1)} ms of ${times.length} passes (target ≤ 50 ms) ${median <= 50 ? 'within' : 'OVER'}`);
}
