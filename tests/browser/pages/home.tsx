// The home screen and the shelf manager on their own, over the real IndexedDB: the test seeds books
// into the store and reloads the shelf; the manager's changes can be held until released.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import { BookShelfManager, LandingStage, useShelf, type ShelfBook } from '../../../web/app/home';
import { SAMPLE_BOOK_CONTENT_HASH } from '../../../web/app/sampleBook/sampleBook';
import { currentReaderStore } from '../../../web/store';
import { report } from './events';

interface SeedBook {
  title: string;
  pageCount?: number;
  lastPageIndex?: number;
  hidden?: boolean;
  cover?: string;
  sample?: boolean;
  source?: boolean;
}

let seeded = 0;

declare global {
  interface Window {
    homePage: {
      seed(books: SeedBook[]): Promise<void>;
      reload(): Promise<void>;
      hold(): void;
      release(): void;
      changes: string[];
      stored(): Promise<{ title: string; shelfTitle?: string; shelfHidden?: boolean }[]>;
      openManager(): void;
    };
  }
}

const hex = (n: number, digits: number) => n.toString(16).padStart(digits, '0');
let gate: Promise<void> | undefined;
let releaseGate: () => void = () => undefined;
let loadShelf: () => Promise<void> = async () => undefined;
let openManager: () => void = () => undefined;

window.homePage = {
  async seed(books) {
    const store = (await currentReaderStore())!;
    for (const [n, book] of books.entries()) {
      seeded += 1;
      const contentHash = book.sample ? SAMPLE_BOOK_CONTENT_HASH : hex(seeded, 64);
      await store.putDocument({
        documentId: `00000000-0000-4000-8000-${hex(seeded, 12)}`,
        contentHash,
        title: book.title,
        pageCount: book.pageCount ?? 100,
        lastPageIndex: book.lastPageIndex ?? 0,
        // Each seeding is newer than the last; within one, the first book is the newest.
        updatedAt: new Date(Date.UTC(2026, 0, 1) + seeded * 60_000 - n * 120_000).toISOString(),
        ...(book.hidden ? { shelfHidden: true } : {}),
        ...(book.cover ? { coverDataUrl: book.cover } : {}),
      });
      if (book.source !== false) await store.putSourcePdf({ contentHash, fileName: 'book.pdf', data: new Blob(['%PDF-1.7']) });
    }
  },
  reload: () => loadShelf(),
  hold() {
    gate = new Promise((resolve) => (releaseGate = resolve));
  },
  release() {
    releaseGate();
    gate = undefined;
  },
  changes: [],
  async stored() {
    return (await (await currentReaderStore())!.listDocuments()).map(({ title, shelfTitle, shelfHidden }) => ({
      title,
      ...(shelfTitle === undefined ? {} : { shelfTitle }),
      ...(shelfHidden === undefined ? {} : { shelfHidden }),
    }));
  },
  openManager: () => openManager(),
};

function Page() {
  const shelf = useShelf();
  const [managing, setManaging] = useState(false);
  loadShelf = shelf.loadShelf;
  openManager = () => setManaging(true);
  useEffect(() => {
    void shelf.loadShelf();
  }, [shelf.loadShelf]);
  const held =
    (name: string, work: (book: ShelfBook, title?: string) => Promise<void>) =>
    async (book: ShelfBook, title?: string) => {
      window.homePage.changes.push(`${name}:${book.title}`);
      await gate;
      await work(book, title);
    };
  return (
    <>
      <input id="pdf-input" type="file" accept="application/pdf" hidden onChange={() => report('file-chosen')} />
      <LandingStage
        recentBooks={shelf.recentBooks}
        shelfLoading={shelf.shelfLoading}
        fileInputId="pdf-input"
        onChoosePdf={() => {
          report('choose-pdf');
          document.getElementById('pdf-input')!.click();
        }}
        onOpenSample={() => report('open-sample')}
        onOpenBook={(book) => report(`open:${book.title}`)}
        onStartReview={(book) => report(`review:${book.title}`)}
        onManageBooks={() => setManaging(true)}
      />
      <BookShelfManager
        books={shelf.visibleBooks}
        hiddenBooks={shelf.hiddenBooks}
        isOpen={managing}
        accountKey="anonymous"
        onClose={() => setManaging(false)}
        onOpenBook={(book) => report(`open:${book.title}`)}
        onRename={held('rename', (book, title) => shelf.operations.onRename(book, title!))}
        onHide={held('hide', shelf.operations.onHide)}
        onRestore={held('restore', shelf.operations.onRestore)}
      />
    </>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
