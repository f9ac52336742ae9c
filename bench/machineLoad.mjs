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
