// The desk's inputs for its tests and the rail's benchmark page; nothing here needs Node.
import type { DeskInputs } from '../deskView';

/** The desk of a book with automatic notes on and no chapter run, search, page or saved chapter yet. */
export function deskInputs(book: Pick<DeskInputs, 'sections' | 'pageCount'> & Partial<DeskInputs>): DeskInputs {
  return {
    outlineTitles: {},
    bookMap: undefined,
    pageIndex: 0,
    query: '',
    target: undefined,
    pages: [],
    done: 0,
    total: 0,
    exhausted: false,
    translatedChapterIds: new Set(),
    savedChapters: [],
    autoNotes: true,
    translationNeedsSignIn: false,
    ...book,
  };
}
