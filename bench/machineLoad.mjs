// The machine's load beside a bench's figures: figures taken on a busy machine are read
// against it, and against the ratio to a baseline measured in the same run.
import { availableParallelism, loadavg } from 'node:os';

/** "load average 1.02 / 0.98 / 0.75 (1, 5, 15 min) on 8 cores" */
export function machineLoad() {
  const [one, five, fifteen] = loadavg().map((value) => value.toFixed(2));
  return `load average ${one} / ${five} / ${fifteen} (1, 5, 15 min) on ${availableParallelism()} cores`;
}

/** Prints the machine's load as the bench's first line of figures. */
export function printMachineLoad() {
  console.log(`machine: ${machineLoad()}`);
}

/**
 * A fixed piece of script work (building, sorting and serialising 5,000 records), the median of
 * five runs: a baseline measured in the same run, for figures that depend on how busy the machine
 * is. A figure over it stays comparable between a quiet and a loaded machine. Self-contained, so a
 * bench in chromium times it in its page: `page.evaluate(referenceWorkMs)`.
 */
export function referenceWorkMs() {
  const times = [];
  for (let run = 0; run < 5; run += 1) {
    const started = performance.now();
    const records = Array.from({ length: 5_000 }, (_, n) => ({ key: ((n * 2_654_435_761) % 1_000_003).toString(36), n }));
    records.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
    JSON.parse(JSON.stringify(records));
    times.push(performance.now() - started);
  }
  return times.sort((a, b) => a - b)[2];
}

/**
 * For benches whose figures are printed by the code they time: the reference work's time in this
 * run, printed after them, which those figures are read against.
 */
export function printReferenceWork() {
  console.log(`reference work in this run: ${referenceWorkMs().toFixed(1)} ms (the figures above over it compare between a quiet and a busy machine)`);
}

/** "ratio to the reference work (12.3 ms in this run): 4.07" */
export function ratioToReference(figureMs, referenceMs) {
  return `ratio to the reference work (${referenceMs.toFixed(1)} ms in this run): ${(figureMs / referenceMs).toFixed(2)}`;
}
