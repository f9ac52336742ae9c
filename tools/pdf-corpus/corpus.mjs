// The development corpus of real PDFs: lists it, prints one page as the page run reads it beside
// pdf.js's text, or prints a seeded random draw of pages the same way. Run without arguments for
// its usage. The web code is loaded through Vite, as the benches load it; the runner stays open,
// since the page run loads its analysis on first use.
//   node tools/pdf-corpus/corpus.mjs list | page FILE PAGE | draw --seed TEXT --count N
import { indexedDB } from 'fake-indexeddb';
import { withWebModule } from '../../bench/importWebModule.mjs';

// Nothing here asks a service: a page that would need one says so instead. The reader's store is
// an empty one in memory, so a neighbour page without text layer has no stored recognition.
globalThis.fetch = () => Promise.reject(new Error('the corpus tools ask no service'));
globalThis.indexedDB = indexedDB;

await withWebModule(new URL('./corpusCommands.ts', import.meta.url), async ({ runCorpusCommand, UsageError }) => {
  try {
    await runCorpusCommand(process.argv.slice(2));
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    console.error(error.message);
    process.exitCode = 2;
  }
});
