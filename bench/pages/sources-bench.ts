// The local-sources benches in the browser: importing a generated EPUB, and listing stored sources.
import { hashBlob } from '../../web/store/records/hashes';
import { createArticleDocument, epubId, parseEpubDocument, readableDocumentId, ReadableSourceStore, type ReadableDocument } from '../../web/sources';
import { buildBook, chapterDocument, type Chapter } from '../../web/sources/epub/testing/epubFixtures';

declare global {
  interface Window {
    benchEpubImport(chapters: number, paragraphs: number, runs: number): Promise<{ fileBytes: number; chapters: number; blocks: number; importMs: number; parserMs: number; digest: string }>;
    benchListing(sources: number, books: number, bookBytes: number): Promise<Record<string, number>>;
  }
}

/** A fixed pseudo-random sequence, so every run builds the same book. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

const vocabulary = Array.from({ length: 4000 }, (_, n) => n.toString(36).padStart(3, 'q').replace(/\d/g, (d) => 'aeiouybcdf'[Number(d)]));

function chapters(count: number, paragraphs: number): Chapter[] {
  const next = random(7);
  const sentence = () => Array.from({ length: 14 }, () => vocabulary[Math.floor(next() * vocabulary.length)]).join(' ');
  return Array.from({ length: count }, (_, n) => ({
    href: `text/ch${n}.xhtml`,
    title: `Chapter ${n + 1}`,
    body:
      `<h1>Chapter ${n + 1}</h1>` +
      Array.from({ length: paragraphs }, () => `<p>${Array.from({ length: 9 }, sentence).join('. ')}.</p>`).join(''),
  }));
}

/** A digest of what an import produced: ids, kinds, texts, markup and order of every section and block. */
async function documentDigest(document: ReadableDocument): Promise<string> {
  const shape = {
    id: document.id,
    title: document.title,
    sourceText: document.sourceText,
    warnings: document.warnings ?? [],
    sections: document.sections.map((section) => [
      section.sectionId,
      section.title,
      section.depth,
      section.ordinal,
      section.blocks.map((block) => [block.blockId, block.kind, block.text, block.readingOrder, JSON.stringify(block.locator), block.sourceHtml ?? '', block.imageDataUrl ?? '', block.alt ?? '']),
    ]),
  };
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(JSON.stringify(shape)));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

window.benchEpubImport = async (count, paragraphs, runs) => {
  const book = chapters(count, paragraphs);
  const bytes = buildBook({ chapters: book });
  const texts = book.map(chapterDocument);
  let importMs = Infinity;
  let parserMs = Infinity;
  let blocks = 0;
  const digests = new Set<string>();
  for (let run = 0; run < runs; run += 1) {
    let started = performance.now();
    const document = await parseEpubDocument(bytes);
    importMs = Math.min(importMs, performance.now() - started);
    blocks = document.sections.reduce((sum, section) => sum + section.blocks.length, 0);
    digests.add(await documentDigest(document));
    started = performance.now();
    for (const text of texts) new DOMParser().parseFromString(text, 'application/xml');
    parserMs = Math.min(parserMs, performance.now() - started);
  }
  return { fileBytes: bytes.length, chapters: count, blocks, importMs, parserMs, digest: [...digests].join(' ') };
};

async function epubSource(bytes: number, n: number): Promise<{ document: ReadableDocument; file: Blob }> {
  const content = new Uint8Array(bytes);
  for (let offset = 0; offset < bytes; offset += 65_536) crypto.getRandomValues(content.subarray(offset, Math.min(offset + 65_536, bytes)));
  const file = new Blob([content]);
  const hash = await hashBlob(file);
  const id = readableDocumentId('epub', hash);
  const block = { blockId: epubId(`${id}:${n}`), kind: 'paragraph' as const, text: `Book ${n}`, readingOrder: 0, locator: { kind: 'epub-spine' as const, spineHref: 'ch.xhtml', blockIndex: 0 } };
  const document: ReadableDocument = {
    id,
    hash,
    format: 'epub',
    title: `Book ${n}`,
    sections: [{ sectionId: epubId(`${id}:section`), title: `Book ${n}`, depth: 0, ordinal: 0, blocks: [block] }],
    sourceLocator: { kind: 'file', name: `book-${n}.epub` },
    sourceText: JSON.stringify([{ spineHref: 'ch.xhtml', title: `Book ${n}`, text: block.text }]),
  };
  return { document, file };
}

window.benchListing = async (sources, books, bookBytes) => {
  const store = await ReadableSourceStore.open(`bench-${Date.now()}`);
  const files: Blob[] = [];
  for (let n = 0; n < books; n += 1) {
    const { document, file } = await epubSource(bookBytes, n);
    files.push(file);
    await store.putSource(document, { originalBlob: file });
  }
  for (let n = books; n < sources; n += 1) {
    await store.putSource(createArticleDocument({ text: `Article ${n}.\n\n${'A sentence of the article. '.repeat(200)}` }));
  }
  let started = performance.now();
  const listing = await store.listSources();
  const listingMs = performance.now() - started;
  started = performance.now();
  for (const file of files) await hashBlob(file);
  const hashingMs = performance.now() - started;
  await store.close();
  return { listed: listing.sources.length, refused: listing.refusedCount, listingMs, hashingMs };
};
