// Helpers for driving the local sources workspace in the real program's page, bundled on their
// own: pressing and typing as the reader does, a seeded EPUB with a hostile table, the
// notes-backup parser, and the workspace or a table frame mounted directly.
import { createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { parseReadableNotesArchive } from '../../web/sources/backup/readableNotesArchive';
import { parseEpubDocument } from '../../web/sources/epub/epubDocument';
import { buildBook } from '../../web/sources/epub/testing/epubFixtures';
import { ReadableSourceStore } from '../../web/sources/store/readableSourceStore';
import { EpubTableFrame } from '../../web/sources/workspace/EpubTableFrame';
import { LocalReadingWorkspace } from '../../web/sources/workspace/LocalReadingWorkspace';

let root: Root | undefined;

function host(): HTMLElement {
  let element = document.getElementById('local-sources-under-test');
  if (!element) {
    element = document.createElement('div');
    element.id = 'local-sources-under-test';
    document.body.replaceChildren(element);
  }
  return element;
}

export function mountWorkspace(accountId: string): void {
  root?.unmount();
  root = createRoot(host());
  root.render(createElement(LocalReadingWorkspace, { accountId, onClose: () => undefined }));
}

export function mountTableFrame(sourceHtml: string): void {
  root?.unmount();
  root = createRoot(host());
  root.render(
    createElement(EpubTableFrame, {
      block: { blockId: 't', kind: 'source-table', text: 't', readingOrder: 0, locator: { kind: 'epub-spine', spineHref: 'c.xhtml', blockIndex: 0 }, sourceHtml },
    }),
  );
}

/** Presses the first button whose text or label starts with `name`. */
export function press(name: string): boolean {
  const button = [...document.querySelectorAll('button')].find(
    (element) => element.textContent?.trim().startsWith(name) || element.getAttribute('aria-label') === name,
  );
  button?.click();
  return Boolean(button);
}

/** Types into the field labelled `label` as the reader would, so that React sees the change. */
export function fill(label: string, value: string): boolean {
  const field = [...document.querySelectorAll('label')].find((element) => element.textContent?.startsWith(label))?.querySelector('input, textarea');
  if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return false;
  const prototype = field instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(field, value);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return true;
}

export async function seedEpub(accountId: string, tableMarkup: string): Promise<void> {
  const bytes = buildBook({
    title: 'Hostile tables',
    chapters: [{ href: 'c1.xhtml', title: 'One', body: `<p>Before the table.</p>${tableMarkup}<p>After the table.</p>` }],
  });
  const document = await parseEpubDocument(bytes, 'hostile.epub');
  const store = await ReadableSourceStore.open(accountId);
  try {
    await store.putSource(document, { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]) });
  } finally {
    await store.close();
  }
}

/** Parses a saved backup against the stored document of that title: the number of notes. */
export async function parseBackup(accountId: string, title: string, text: string): Promise<number> {
  const store = await ReadableSourceStore.open(accountId);
  try {
    const record = (await store.listSources()).sources.find((entry) => entry.document.title === title);
    if (!record) throw new Error('no such source');
    return parseReadableNotesArchive(text, record.document).notes.length;
  } finally {
    await store.close();
  }
}
