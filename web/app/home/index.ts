// The home screen and the bookshelf: what the shell mounts when no book is open.
export { LandingStage, type LandingStageProps } from './LandingStage';
export { BookShelfManager, type BookShelfManagerProps } from './BookShelfManager';
export { GeneratedCover, BookCover, type GeneratedCoverProps } from './GeneratedCover';
export { coverPalettes, coverPaletteFor, type CoverPalette } from './coverPalettes';
export { createShelfLoader, initialShelfState, RECENT_BOOK_COUNT, type ShelfLoader, type ShelfState, type ShelfLists, type ShelfStore } from './loadShelf';
export { createShelfOperations, type ShelfOperations } from './shelfOperations';
export { useShelf, type ShelfHandle } from './useShelf';
export { isSampleBook, progressPercent, type ShelfBook } from './shelfBook';
