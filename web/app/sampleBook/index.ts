// The sample book's front door, for code outside the app: its file and its built-in translations.
export { SAMPLE_BOOK_CONTENT_HASH, SAMPLE_BOOK_PATH } from './sampleBook';
export { builtInPageResponses, sampleBookTranslations } from './sampleBookTranslations';
