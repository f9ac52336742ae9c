// Times the streamed reply's line reader on a 32 MiB body that is one line and on one of 10,000
// lines, both arriving in 64 KiB chunks, against decoding the same chunks with TextDecoder alone,
// and prints each ratio beside its target (at most 3 times the decoding).
// Run: node --import ./tools/stand-in/typescript-hooks.mjs bench/ndjson-lines.ts [rounds]
import { performance } from 'node:perf_hooks';
import { readNdjsonLines } from '../web/api/ndjsonLines';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const bodyBytes = 32 * 1024 * 1024;
const chunkBytes = 64 * 1024;
const targetRatio = 3;
const rounds = Number(process.argv[2] ?? 5);

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** About `bodyBytes` of `lineCount` JSON lines whose text mixes Chinese and ASCII. */
function bodyOf(lineCount: number): Uint8Array {
  const unit = '譯文 text '; // 12 bytes in UTF-8
  const line = `{"t":"${unit.repeat(Math.floor(bodyBytes / lineCount / 12) - 1)}"}\n`;
  return new TextEncoder().encode(line.repeat(lineCount));
}

function chunksOf(bytes: Uint8Array): Uint8Array[] {
  const chunks: Uint8Array[] = [];
  for (let start = 0; start < bytes.length; start += chunkBytes) chunks.push(bytes.subarray(start, start + chunkBytes));
  return chunks;
}

function streamOf(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  let next = 0;
  return new ReadableStream<Uint8Array>({
    pull(controller) {
      if (next < chunks.length) controller.enqueue(chunks[next++]);
      else controller.close();
    },
  });
}

async function decodeOnly(chunks: Uint8Array[]): Promise<number> {
  const started = performance.now();
  const reader = streamOf(chunks).getReader();
  const decoder = new TextDecoder('utf-8');
  let characters = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    characters += decoder.decode(value, { stream: true }).length;
  }
  characters += decoder.decode().length;
  if (characters === 0) throw new Error('nothing decoded');
  return performance.now() - started;
}

async function readLines(chunks: Uint8Array[], lineCount: number): Promise<number> {
  let lines = 0;
  const started = performance.now();
  await readNdjsonLines(streamOf(chunks), () => (lines += 1), {
    stallMs: 60_000,
    onStall: () => new Error('stalled'),
    maxBytes: bodyBytes,
    onOversized: () => new Error('too large'),
  });
  const elapsed = performance.now() - started;
  if (lines !== lineCount) throw new Error(`expected ${lineCount} lines, got ${lines}`);
  return elapsed;
}

console.log(`line reader on a ${bodyBytes / 1024 / 1024} MiB body (about) in ${chunkBytes / 1024} KiB chunks, ${rounds} rounds (median)`);
let withinTarget = true;
for (const lineCount of [1, 10_000]) {
  const chunks = chunksOf(bodyOf(lineCount));
  const decoded: number[] = [];
  const read: number[] = [];
  for (let round = 0; round <= rounds; round += 1) {
    const decodeTime = await decodeOnly(chunks);
    const readTime = await readLines(chunks, lineCount);
    if (round > 0) {
      decoded.push(decodeTime);
      read.push(readTime);
    }
  }
  const ratio = median(read) / median(decoded);
  withinTarget &&= ratio <= targetRatio;
  console.log(
    `  ${String(lineCount).padStart(6)} line(s): TextDecoder ${median(decoded).toFixed(1)} ms, ` +
      `readNdjsonLines ${median(read).toFixed(1)} ms, ${ratio.toFixed(2)}× (target ≤ ${targetRatio}×)`,
  );
}
// The verdict is printed, not made the exit status: a bench reports, the smoke run only checks it runs.
console.log(withinTarget ? 'targets met' : 'targets missed');
