// The whole-book overview of the open book: one run at a time, guarded by the book-and-account
// generation, its progress shown as it is stored.
import { askPageTextAhead } from '../../pdf';
import { chapterLevelSections } from '../../translation';
import type { AcademicDomain, BookProfile, DocumentSection, ReaderStore, TargetLanguage } from '../../store';
import { cancellation, type BookGeneration } from './bookGuard';
import type { ReadyDocument, ShellStore } from './shellState';

export const overviewNeedsBookMessage = '請先開啟一本書。';
export const overviewNeedsStoreMessage = '本機保存目前無法使用，請稍後再產生概覽。';

export interface OverviewDeps {
  shell: ShellStore;
  generation: BookGeneration<ReadyDocument>;
  openDocument(): ReadyDocument | undefined;
  store(): Promise<ReaderStore | undefined>;
  sections(): readonly DocumentSection[];
  settings(): { targetLanguage: TargetLanguage; academicDomain: AcademicDomain };
  signedIn(): boolean;
}

export function createOverviewRunner(deps: OverviewDeps) {
  let running: AbortController | undefined;

  async function generateOverview(signal: AbortSignal): Promise<BookProfile> {
    const open = deps.openDocument();
    if (!open) throw new Error(overviewNeedsBookMessage);
    const holds = deps.generation.noted();
    running?.abort();
    const own = new AbortController();
    running = own;
    const combined = AbortSignal.any([signal, own.signal]);
    const check = () => {
      if (combined.aborted || !holds()) throw cancellation('Overview cancelled');
    };
    try {
      const store = await deps.store();
      check();
      if (!store) throw new Error(overviewNeedsStoreMessage);
      const [{ generateBookOverview }, { readOverviewPage }] = await Promise.all([
        import('../../translation/overview/generateBookOverview'),
        import('../../translation/overview/readOverviewPage'),
      ]);
      const { targetLanguage, academicDomain } = deps.settings();
      return await generateBookOverview({
        documentId: open.documentId,
        documentHash: open.documentHash,
        title: open.title,
        pageCount: open.handle.document.numPages,
        targetLanguage,
        domain: academicDomain,
        previous: deps.shell.get().book.profile,
        signedIn: deps.signedIn(),
        store,
        signal: combined,
        sections: chapterLevelSections(deps.sections()),
        readPage: async (pageIndex) => {
          check();
          const blocks = await readOverviewPage(open.handle.document, open.documentId, pageIndex, combined);
          check();
          return blocks;
        },
        readAhead: (pageIndex) => askPageTextAhead(open.handle.document, pageIndex, combined),
        onProgress: (profile) => {
          check();
          deps.shell.set((state) => ({ book: { ...state.book, profile } }));
        },
      });
    } finally {
      if (running === own) running = undefined;
    }
  }

  /** The sheet closed, or the book or account changed. */
  function abortOverview(): void {
    running?.abort();
    running = undefined;
  }

  return { generateOverview, abortOverview };
}
