// The whole-book overview's front door for the shell: generating it, reading its pages, the
// stored profile's checks, and its sheet.
export { generateBookOverview, maxOverviewPages, type GenerateBookOverviewOptions, type OverviewStore } from './generateBookOverview';
export { readOverviewPage } from './readOverviewPage';
export { isResumableBookProfile, parsedBookProfile } from './overviewProfile';
export { BookOverviewError, overviewMessages, type BookOverviewErrorCode } from './overviewErrors';
export { BookOverviewSheet, type BookOverviewSheetProps } from './BookOverviewSheet';
