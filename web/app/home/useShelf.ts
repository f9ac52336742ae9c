// The shelf as the shell holds it: the lists, the loading flag, `loadShelf` and the shelf manager's
// three changes, all over the current account's store.
import { useState } from 'react';
import { currentReaderStore } from '../../store';
import { createShelfLoader, initialShelfState, type ShelfState, type ShelfStore } from './loadShelf';
import { createShelfOperations, type ShelfOperations } from './shelfOperations';
import type { ReaderStore } from '../../store';

export interface ShelfHandle extends ShelfState {
  loadShelf(): Promise<void>;
  /** The account changed: drops running loads and empties the lists. */
  resetShelf(): void;
  operations: ShelfOperations;
}

export function useShelf(
  getStore: () => Promise<(ShelfStore & Pick<ReaderStore, 'updateDocumentShelf'>) | undefined> = currentReaderStore,
): ShelfHandle {
  const [state, setState] = useState<ShelfState>(initialShelfState);
  const [handle] = useState(() => {
    const loader = createShelfLoader({ getStore, publish: (update) => setState((current) => ({ ...current, ...update })) });
    return {
      loadShelf: loader.loadShelf,
      resetShelf: () => {
        loader.invalidate();
        setState((current) => ({ ...current, recentBooks: [], visibleBooks: [], hiddenBooks: [] }));
      },
      operations: createShelfOperations(getStore, loader.loadShelf),
    };
  });
  return { ...state, ...handle };
}
