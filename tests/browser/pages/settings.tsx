// The settings sheet on its own: each report of a change is collected for the test, and the store
// is the real IndexedDB of the signed-out reader.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import { installFocusModality } from '../../../web/app/focusModality';
import { SettingsModal } from '../../../web/app/settings/index';
import type { ReaderSettings } from '../../../web/app/readerSettings';
import { currentReaderStore } from '../../../web/store';
import { parseLearningArchive } from '../../../web/study/archive/parseLearningArchive';
import { buildLearningArchive } from '../../../web/study/archive/buildLearningArchive';
import { report } from './events';

declare global {
  interface Window {
    settingsPage: {
      reports: ReaderSettings[];
      open(): void;
      seedBooks(books: { id: number; title: string; source: boolean; notes: number }[]): Promise<void>;
      notes(): Promise<number>;
      /** The archive of every stored book, as the export builds it. */
      archive(): Promise<string>;
      /** What the import says of a file's text that the archive refuses. */
      refusal(text: string): string;
    };
  }
}

const hex = (n: number, digits: number) => n.toString(16).padStart(digits, '0');
let openSheet: () => void = () => undefined;

window.settingsPage = {
  reports: [],
  open: () => openSheet(),
  async seedBooks(books) {
    const store = (await currentReaderStore())!;
    for (const book of books) {
      const documentId = `00000000-0000-4000-8000-${hex(book.id, 12)}`;
      const contentHash = hex(book.id, 64);
      await store.putDocument({ documentId, contentHash, title: book.title, pageCount: 20, lastPageIndex: 0, updatedAt: new Date(Date.UTC(2026, 0, book.id)).toISOString() });
      if (book.source) await store.putSourcePdf({ contentHash, fileName: 'b.pdf', data: new Blob(['%PDF-1.7']) });
      for (let n = 0; n < book.notes; n += 1) {
        await store.putStudyNote({
          noteId: `10000000-0000-4000-8000-${hex(book.id * 100 + n, 12)}`,
          documentId,
          pageIndex: n,
          sourceExcerpt: `Excerpt ${book.id}.${n}`,
          body: `筆記 ${n}`,
          createdAt: '2026-01-02T00:00:00.000Z',
          updatedAt: '2026-01-02T00:00:00.000Z',
        });
      }
    }
  },
  async notes() {
    const store = (await currentReaderStore())!;
    const documents = await store.listDocuments();
    const lists = await Promise.all(documents.map((record) => store.listStudyNotes(record.documentId)));
    return lists.reduce((sum, list) => sum + list.length, 0);
  },
  async archive() {
    const store = (await currentReaderStore())!;
    const documents = await store.listDocuments();
    return JSON.stringify(await buildLearningArchive(store, documents, documents.map((record) => record.documentId)));
  },
  refusal(text) {
    try {
      parseLearningArchive(text);
      return '';
    } catch (error) {
      return (error as Error).message;
    }
  },
};

function Page() {
  const [open, setOpen] = useState(new URLSearchParams(location.search).has('open'));
  openSheet = () => setOpen(true);
  return (
    <SettingsModal
      isOpen={open}
      onClose={() => {
        report('close');
        setOpen(false);
      }}
      onSettingsChange={(settings) => {
        window.settingsPage.reports.push(settings);
        report('change');
      }}
    />
  );
}

installFocusModality();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
