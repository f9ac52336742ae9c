// The app's building blocks: what other subsystems may use from it. The home screen, the settings
// sheet, the sample book and the shell sit above the subsystems they use and are not exported here.
export { useEscapeToClose } from './sheets/escapeStack';
export { useBackdropDismiss } from './sheets/backdropDismiss';
export { trapFocusInSheet } from './sheets/focusTrap';
export { AccessibleModal, prefersReducedMotion, ReaderSheet, SignInNotice, signInNoticeText, StatusToast } from './sheets';
export { loadStoredSettings } from './readerSettings';
export type { ReaderSettings, ReadingMode } from './readerSettings';
export { recordFunnelEvent } from './funnelJournal';
export { FormulaText } from './formulas/FormulaText';
export { markLineStartBrackets } from './typesetting/lineStartBrackets';
export { CjkText } from './typesetting/CjkText';
export { installReadableStreamIteration } from './readableStreamIteration';
export { installFocusModality } from './focusModality';
export { ReaderErrorBoundary } from './ReaderErrorBoundary';
export { BrandLink, type BrandLinkProps } from './chrome/BrandLink';
