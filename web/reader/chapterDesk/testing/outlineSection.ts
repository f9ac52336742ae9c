// Outline entries for the desk's tests, all of one book.
import type { DocumentSection } from '../../../store';
import { documentId } from '../../../store/testing/testFixtures';

/** An entry of a book's outline, a chapter at depth 0. */
export const outlineSection = (sectionId: string, title: string, pageStart: number, pageEnd: number, depth = 0): DocumentSection => ({
  sectionId,
  documentId,
  title,
  depth,
  pageStart,
  pageEnd,
  source: 'pdf-outline',
});
