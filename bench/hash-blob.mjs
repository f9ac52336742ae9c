// Throughput of hashBlob (1 MiB slices, incremental SHA-256) on a 100 MB blob,
// against the system's sha256sum on the same bytes. The ratio is the figure to watch.
//   node bench/hash-blob.mjs [megabytes]
import { execFileSync } from 'node:child_process';
import { randomFillSync } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const { hashBlob } = await import('../web/store/records/hashes.ts');

const megabytes = Number(process.argv[2] ?? 100);
const size = megabytes * 1_000_000;
const bytes = new Uint8Array(size);
for (let offset = 0; offset < size; offset += 65_536) randomFillSync(bytes, offset, Math.min(65_536, size - offset));

const folder = mkdtempSync(join(tmpdir(), 'hash-blob-'));
const file = join(folder, 'blob.bin');
writeFileSync(file, bytes);

try {
  const blob = new Blob([bytes]);
  await hashBlob(new Blob([bytes.subarray(0, 4_000_000)])); // warm-up

  let started = performance.now();
  const ours = await hashBlob(blob);
  const oursSeconds = (performance.now() - started) / 1000;

  started = performance.now();
  const theirs = execFileSync('sha256sum', [file], { encoding: 'utf8' }).split(' ')[0];
  const theirsSeconds = (performance.now() - started) / 1000;

  if (ours !== theirs) throw new Error(`digests differ: ${ours} vs ${theirs}`);
  const rate = (seconds) => (megabytes / seconds).toFixed(1);
  console.log(`blob size        ${megabytes} MB`);
  console.log(`hashBlob         ${oursSeconds.toFixed(3)} s  ${rate(oursSeconds)} MB/s`);
  console.log(`sha256sum        ${theirsSeconds.toFixed(3)} s  ${rate(theirsSeconds)} MB/s`);
  console.log(`ratio            ${(oursSeconds / theirsSeconds).toFixed(2)}x the time of sha256sum`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
