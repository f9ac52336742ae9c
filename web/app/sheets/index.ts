export { ReaderSheet, type ReaderSheetProps } from './ReaderSheet';
export { AccessibleModal, type AccessibleModalProps } from './AccessibleModal';
export { useEscapeToClose, fireEscape } from './escapeStack';
export { trapFocusInSheet, focusableElements } from './focusTrap';
export { shouldDismissSheet } from './sheetMotion';
