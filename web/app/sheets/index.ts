export { ReaderSheet, type ReaderSheetProps } from './ReaderSheet';
export { StatusToast, type StatusToastProps } from './StatusToast';
export { AccessibleModal, type AccessibleModalProps } from './AccessibleModal';
export { useEscapeToClose, fireEscape } from './escapeStack';
export { trapFocusInSheet, focusableElements } from './focusTrap';
export { prefersReducedMotion, shouldDismissSheet } from './sheetMotion';
export { SignInNotice, signInNoticeText, type SignInNoticeProps } from './SignInNotice';
