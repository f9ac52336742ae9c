// Notes turned into review flashcards, once per version of a note: each card carries a tag made
// from the note's id and a hash of its content, so an unchanged note never gets a second card.
import { hashText, type Flashcard, type SelectedQuote, type StudyNote } from '../../store';
import { canonicalAnchor, canonicalQuote, isUuidForm } from '../records/canonicalRecords';

export const noteReviewTagPrefix = 'quillmere-note-review:';
export const maxNotesPerReviewSave = 100;
export const maxNoteFieldLength = 12_000;

export type NoteReviewErrorCode = 'cross-document' | 'note-too-large' | 'too-many-notes';

const messages: Record<NoteReviewErrorCode, string> = {
  'cross-document': 'Cross-document note cannot be converted into a review card.',
  'note-too-large': 'Note is too large for a review card (maximum 12000 characters per field).',
  'too-many-notes': 'Select no more than 100 notes for one review-card save.',
};

export class NoteReviewValidationError extends Error {
  override readonly name = 'NoteReviewValidationError';
  readonly code: NoteReviewErrorCode;

  constructor(code: NoteReviewErrorCode) {
    super(messages[code]);
    this.code = code;
  }
}

export const quoteLabels: Record<SelectedQuote['kind'], string> = {
  translation: '選取的譯文',
  original: '選取的原文',
  mixed: '選取的文字',
};

/** The review tag of a note's current content. */
export function noteReviewTag(note: StudyNote): string {
  const content = JSON.stringify({
    body: note.body,
    selectedQuote: note.selectedQuote ? canonicalQuote(note.selectedQuote) : null,
    sourceExcerpt: note.sourceExcerpt,
    pageIndex: note.pageIndex,
    blockId: note.blockId ?? '',
    sourceAnchor: note.sourceAnchor ? canonicalAnchor(note.sourceAnchor) : null,
  });
  return `${noteReviewTagPrefix}${note.noteId}:${hashText(content)}`;
}

/** Raises the first reason the note cannot become a card of this book. */
export function checkNoteForReview(note: StudyNote, documentId: string): void {
  const anchorBook = note.sourceAnchor?.documentId;
  if (note.documentId !== documentId || (anchorBook !== undefined && anchorBook !== documentId)) {
    throw new NoteReviewValidationError('cross-document');
  }
  const fields = [note.body, note.sourceExcerpt, note.selectedQuote?.text ?? ''];
  if (fields.some((field) => field.length > maxNoteFieldLength)) throw new NoteReviewValidationError('note-too-large');
}

function randomCardId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const tail = Array.from({ length: 12 }, () => Math.floor(Math.random() * 16).toString(16)).join('');
  return `00000000-0000-4000-8000-${tail}`;
}

function cardFront(note: StudyNote): string {
  const parts = [`讀這段原文：\n${note.sourceExcerpt}`];
  if (note.selectedQuote) parts.push(`${quoteLabels[note.selectedQuote.kind]}：\n${note.selectedQuote.text}`);
  parts.push('我怎麼理解這段內容？');
  return parts.join('\n\n');
}

function evidenceOf(note: StudyNote): string[] {
  const candidates = [note.blockId, ...(note.sourceAnchor?.quote?.sourceBlockIds ?? [])];
  return [...new Set(candidates.filter(isUuidForm))];
}

export function noteToReviewCard(note: StudyNote, documentId: string, time: string): Flashcard {
  return {
    cardId: randomCardId(),
    documentId,
    pageIndex: note.pageIndex,
    front: cardFront(note),
    back: `我的筆記：${note.body.trim()}`,
    sourceExcerpt: note.sourceExcerpt,
    evidenceBlockIds: evidenceOf(note),
    ...(note.sourceAnchor ? { sourceAnchor: note.sourceAnchor } : {}),
    tags: ['我的筆記', '我的理解', noteReviewTag(note)],
    repetitions: 0,
    intervalDays: 0,
    easeFactor: 2.5,
    createdAt: time,
    updatedAt: time,
  };
}

/** The book's cards followed by a new card for every chosen note whose current version has none. */
export function notesToReviewCards(
  notes: readonly StudyNote[],
  documentId: string,
  cards: readonly Flashcard[],
  time: string = new Date().toISOString(),
): Flashcard[] {
  if (notes.length > maxNotesPerReviewSave) throw new NoteReviewValidationError('too-many-notes');
  for (const note of notes) checkNoteForReview(note, documentId);
  const kept = cards.filter((card) => card.documentId === documentId);
  const tags = new Set(kept.flatMap((card) => card.tags.filter((tag) => tag.startsWith(noteReviewTagPrefix))));
  const added: Flashcard[] = [];
  for (const note of notes) {
    const tag = noteReviewTag(note);
    if (tags.has(tag)) continue;
    tags.add(tag);
    added.push(noteToReviewCard(note, documentId, time));
  }
  return [...kept, ...added];
}
