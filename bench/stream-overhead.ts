// Streams a 32-section learning reply from the stand-in service on loopback, with no delay between
// lines, and prints what the client adds per section over reading the same bytes raw.
// Run: node --import ./tools/stand-in/typescript-hooks.mjs bench/stream-overhead.ts [rounds]
import { performance } from 'node:perf_hooks';
import { createAgentApiClient } from '../web/api/agentApiClient';
import { learningRequest } from '../web/api/testing/agentFixtures';
import { listenOnLoopback } from '../tools/stand-in/loopbackServer';
import { createTranslationStandIn } from '../tools/stand-in/translationStandIn';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

const sections = 32;
const rounds = Number(process.argv[2] ?? 200);
const warmUp = 20;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const standIn = createTranslationStandIn({ monthlyPageAllowance: Number.MAX_SAFE_INTEGER });
const server = await listenOnLoopback(standIn.handle);
const client = createAgentApiClient({ baseURL: server.url, requireAccessToken: false });

async function raw(): Promise<number> {
  const started = performance.now();
  const response = await fetch(`${server.url}/v1/learning/run`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'text/x-ndjson' },
    body: JSON.stringify(learningRequest(sections)),
  });
  const reader = response.body!.getReader();
  while (!(await reader.read()).done);
  return performance.now() - started;
}

async function streamed(): Promise<number> {
  let delivered = 0;
  const started = performance.now();
  await client.runLearningStream(learningRequest(sections), () => {
    delivered += 1;
  });
  const elapsed = performance.now() - started;
  if (delivered !== sections) throw new Error(`expected ${sections} sections, got ${delivered}`);
  return elapsed;
}

const rawTimes: number[] = [];
const clientTimes: number[] = [];
for (let round = 0; round < rounds + warmUp; round += 1) {
  const rawTime = await raw();
  const clientTime = await streamed();
  if (round >= warmUp) {
    rawTimes.push(rawTime);
    clientTimes.push(clientTime);
  }
  standIn.reset();
}
await server.close();

const rawMedian = median(rawTimes);
const clientMedian = median(clientTimes);
const perSection = ((clientMedian - rawMedian) / sections) * 1000;
console.log(`stream of ${sections} sections over loopback, ${rounds} rounds (median)`);
console.log(`  raw fetch and read:      ${rawMedian.toFixed(3)} ms`);
console.log(`  runLearningStream:       ${clientMedian.toFixed(3)} ms`);
console.log(`  client overhead/section: ${perSection.toFixed(1)} µs`);
printReferenceWork();
