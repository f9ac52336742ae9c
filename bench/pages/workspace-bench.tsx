// The workspace in the browser with a 20,000-block EPUB stored at its last block: opening it from
// the library, and rendering its last window once the book is read.
import { createRoot } from 'react-dom/client';
import { parseEpubDocument, ReadableSourceStore, readableBlocks } from '../../web/sources';
import { buildBook } from '../../web/sources/epub/testing/epubFixtures';
import { LocalReadingWorkspace } from '../../web/sources/workspace/LocalReadingWorkspace';
import { windowSize, windowStartFor, windowStatus } from '../../web/sources/workspace/readingWindow';

declare global {
  interface Window {
    benchSeed(chapters: number, paragraphs: number): Promise<number>;
    benchOpen(): Promise<number>;
    benchRender(): Promise<number>;
  }
}

const accountId = 'bench-reader';
/** The seeded book's block count; the book needs more than one window for the render's turn back. */
let blockCount = 0;
const lastWindowStatus = () => windowStatus(windowStartFor(blockCount - 1), blockCount);
const windowBeforeLastStatus = () => windowStatus(windowStartFor(blockCount - 1) - windowSize, blockCount);

window.benchSeed = async (chapters, paragraphs) => {
  const bytes = buildBook({
    title: 'Long book',
    chapters: Array.from({ length: chapters }, (_, n) => ({
      href: `ch${n}.xhtml`,
      title: `Chapter ${n + 1}`,
      body: Array.from({ length: paragraphs }, (_, p) => `<p>Chapter ${n + 1}, paragraph ${p + 1} of the long book, read at the end.</p>`).join(''),
    })),
  });
  const document = await parseEpubDocument(bytes, 'long.epub');
  const blocks = readableBlocks(document);
  if (blocks.length <= windowSize) throw new Error(`the book needs more than ${windowSize} blocks, not ${blocks.length}`);
  blockCount = blocks.length;
  const store = await ReadableSourceStore.open(accountId);
  await store.putSource(document, { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]), lastLocator: blocks[blocks.length - 1].locator });
  await store.close();
  createRoot(window.document.getElementById('root')!).render(<LocalReadingWorkspace accountId={accountId} onClose={() => {}} />);
  return blocks.length;
};

function status(): string {
  return window.document.querySelector('.local-readable-navigation [role="status"]')?.textContent ?? '';
}

/** Resolves at the first paint after the status reads `text`. */
function painted(text: string): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      if (status() === text) requestAnimationFrame(() => setTimeout(resolve, 0));
      else requestAnimationFrame(check);
    };
    check();
  });
}

function button(name: string): HTMLButtonElement {
  const found = [...window.document.querySelectorAll('button')].find((element) => element.textContent?.trim().startsWith(name));
  if (!found) throw new Error(`no button ${name}`);
  return found;
}

window.benchOpen = async () => {
  await new Promise<void>((resolve) => {
    const wait = () => (window.document.querySelector('.local-source-library li button') ? resolve() : requestAnimationFrame(wait));
    wait();
  });
  const started = performance.now();
  window.document.querySelector<HTMLButtonElement>('.local-source-library li button')!.click();
  await painted(lastWindowStatus());
  return performance.now() - started;
};

window.benchRender = async () => {
  button('上一組段落').click();
  await painted(windowBeforeLastStatus());
  const started = performance.now();
  button('繼續閱讀').click();
  await painted(lastWindowStatus());
  return performance.now() - started;
};
