// The app subsystem's front door: what other subsystems may use from it.
export { useEscapeToClose } from './sheets/escapeStack';
export { useBackdropDismiss } from './sheets/backdropDismiss';
export { trapFocusInSheet } from './sheets/focusTrap';
export { AccessibleModal, prefersReducedMotion, ReaderSheet } from './sheets';
export { loadStoredSettings } from './settings/settings';
export type { ReaderSettings, ReadingMode } from './settings/settings';
export { recordFunnelEvent } from './funnelJournal';
export { SAMPLE_BOOK_CONTENT_HASH, SAMPLE_BOOK_PATH } from './sampleBook/sampleBook';
export { builtInPageResponses, sampleBookTranslations } from './sampleBook/sampleBookTranslations';
export { installReadableStreamIteration } from './readableStreamIteration';
export { ReaderErrorBoundary } from './ReaderErrorBoundary';
