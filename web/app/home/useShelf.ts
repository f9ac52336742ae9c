// The shelf as the shell holds it: the lists, the loading flag, `loadShelf` and the shelf manager's
// three changes, all over the current account's store. Listing never makes the store: before the
// first book there is nothing to list, and where that is already known the shelf starts listed
// and empty, so the first frame can be the home screen itself.
import { useState } from 'react';
import { currentReaderStore, existingReaderStore, readerStoreKnownUnmade } from '../../store';
import { createShelfLoader, initialShelfState, type ShelfState } from './loadShelf';
import { createShelfOperations, type ShelfOperations } from './shelfOperations';

export interface ShelfHandle extends ShelfState {
  loadShelf(): Promise<void>;
  /** The account changed: drops running loads and empties the lists. */
  resetShelf(): void;
  operations: ShelfOperations;
}

export function useShelf(): ShelfHandle {
  const [state, setState] = useState<ShelfState>(() =>
    readerStoreKnownUnmade() ? { ...initialShelfState, shelfLoading: false } : initialShelfState,
  );
  const [handle] = useState(() => {
    const loader = createShelfLoader({ getStore: existingReaderStore, publish: (update) => setState((current) => ({ ...current, ...update })) });
    return {
      loadShelf: loader.loadShelf,
      resetShelf: () => {
        loader.invalidate();
        setState((current) => ({ ...current, recentBooks: [], visibleBooks: [], hiddenBooks: [] }));
      },
      operations: createShelfOperations(currentReaderStore, loader.loadShelf),
    };
  });
  return { ...state, ...handle };
}
