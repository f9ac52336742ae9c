// Reads every ground-truth PDF (web/pdf/testing/fixtures/reading-truth/, typeset by
// tools/reading-truth/) through the program's own road and prints, per file and in total, the
// share of expected paragraphs read exactly, the dropped lines, the order errors, the broken words
// and the share of listing lines kept. With --verbose (or --show): per file, the missing
// paragraphs beside the nearest output paragraph, the dropped lines, order errors and broken words.
//   node bench/reading-truth.mjs [--verbose] [NAME...]
import { importWebModule } from './importWebModule.mjs';

const args = process.argv.slice(2);
const verbose = args.includes('--verbose') || args.includes('--show');
const names = args.filter((arg) => !arg.startsWith('--'));

const module = await importWebModule(new URL('./readingTruthBench.ts', import.meta.url));
await module.runReadingTruthBench({ verbose, names });
