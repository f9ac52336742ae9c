// What the note review sheet says about a note that cannot become a card, and about a failed save.
import type { StudyNote } from '../../store';
import { NoteReviewValidationError, checkNoteForReview } from './noteReview';

/** Why this note cannot become a card of the book, or nothing. */
export function noteConversionProblem(note: StudyNote, documentId: string): string | undefined {
  try {
    checkNoteForReview(note, documentId);
    return undefined;
  } catch (error) {
    if (error instanceof NoteReviewValidationError && error.code === 'cross-document') return '這則筆記不屬於目前文件。';
    if (error instanceof NoteReviewValidationError && error.code === 'note-too-large') {
      return '筆記內容過長，請先縮短後再轉成記憶卡。';
    }
    return '這則筆記目前無法轉成記憶卡。';
  }
}

export function reviewSaveFailureMessage(error: unknown): string {
  if (error instanceof NoteReviewValidationError) {
    if (error.code === 'cross-document') return '選取的筆記包含其他文件內容，請重新選取。';
    if (error.code === 'too-many-notes') return '一次最多選 100 則筆記。';
    return '選取的筆記內容過長，請先縮短後再試。';
  }
  return '記憶卡尚未儲存，請重試。';
}
