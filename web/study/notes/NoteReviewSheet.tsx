// Chosen notes become review flashcards, saved through the book's serial deck save.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ReaderSheet } from '../../app';
import type { Flashcard, StudyNote } from '../../store';
import { maxNotesPerReviewSave, notesToReviewCards } from './noteReview';
import { noteConversionProblem, reviewSaveFailureMessage } from './noteReviewMessages';
import '../capture/capture.css';

export interface NoteReviewSheetProps {
  documentId: string;
  notes: readonly StudyNote[];
  cards: readonly Flashcard[];
  onSave: (cards: Flashcard[]) => Promise<unknown>;
  onJumpToNote: (note: StudyNote) => void;
  onClose: () => void;
}

export function NoteReviewSheet({ documentId, notes, cards, onSave, onJumpToNote, onClose }: NoteReviewSheetProps) {
  const [chosen, setChosen] = useState<ReadonlySet<string>>(() => new Set());
  const [message, setMessage] = useState<string>();
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);
  const problems = useMemo(
    () => new Map(notes.map((note) => [note.noteId, noteConversionProblem(note, documentId)])),
    [notes, documentId],
  );
  // The sheet's state belongs to one list of notes; a save started for another list neither closes nor reports.
  const listKey = `${documentId}\n${notes.map((note) => `${note.noteId}@${note.updatedAt}`).join('\n')}`;
  const listEpoch = useRef(0);
  const [shownList, setShownList] = useState(listKey);
  if (shownList !== listKey) {
    setShownList(listKey);
    setChosen((current) => new Set([...current].filter((id) => problems.has(id))));
    setMessage(undefined);
    setSaving(false);
  }
  useEffect(() => {
    listEpoch.current += 1;
  }, [listKey]);

  const full = chosen.size >= maxNotesPerReviewSave;
  const toggle = (noteId: string) =>
    setChosen((current) => {
      const next = new Set(current);
      if (!next.delete(noteId)) next.add(noteId);
      return next;
    });

  const save = async () => {
    const picked = notes.filter((note) => chosen.has(note.noteId));
    if (picked.length === 0) return setMessage('請先選取至少一則筆記。');
    if (picked.length > maxNotesPerReviewSave) return setMessage('一次最多選 100 則筆記。');
    if (picked.some((note) => problems.get(note.noteId))) return setMessage('選取的筆記目前無法轉成記憶卡，請重新選取。');
    const epoch = listEpoch.current;
    setSaving(true);
    setMessage(undefined);
    try {
      await onSave(notesToReviewCards(picked, documentId, cards));
      if (epoch === listEpoch.current) onClose();
    } catch (error) {
      if (epoch === listEpoch.current) {
        setMessage(reviewSaveFailureMessage(error));
        setFailed(true);
      }
    } finally {
      if (epoch === listEpoch.current) setSaving(false);
    }
  };

  return (
    <ReaderSheet title="用筆記複習" eyebrow="REVIEW" onClose={onClose} desktopSide>
      <div className="note-review">
        <p>選取想複習的筆記，製成卡片。卡片會保留筆記內容與原文出處。</p>
        {notes.length > maxNotesPerReviewSave ? (
          <p className="note-review-limit">
            這本書有 {notes.length} 則筆記；一次最多保存 {maxNotesPerReviewSave} 張記憶卡。
          </p>
        ) : null}
        {notes.length === 0 ? (
          <div className="empty-state capture-empty">
            <p className="capture-empty-title">還沒有可複習的筆記</p>
            <p>先在閱讀中寫下自己的理解，再回到這裡保存記憶卡。</p>
          </div>
        ) : (
          <ul>
            {notes.map((note) => {
              const problem = problems.get(note.noteId);
              const picked = chosen.has(note.noteId);
              return (
                <li key={note.noteId} className="note-review-row">
                  <label>
                    <input
                      type="checkbox"
                      aria-label={`選取第 ${note.pageIndex + 1} 頁的筆記`}
                      checked={picked}
                      disabled={problem !== undefined || (full && !picked)}
                      onChange={() => toggle(note.noteId)}
                    />
                  </label>
                  <div className="note-review-preview">
                    <p>問題：我怎麼理解這段內容？</p>
                    <p>答案（我的筆記）：</p>
                    <blockquote className="clamped-quote">{note.body}</blockquote>
                    <p>原文來源：</p>
                    <blockquote className="clamped-quote">{note.sourceExcerpt}</blockquote>
                    {problem ? <p className="capture-message">無法轉換：{problem}</p> : null}
                    <button type="button" onClick={() => onJumpToNote(note)}>
                      回到第 {note.pageIndex + 1} 頁原文
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
        <div className="sheet-footer">
          {message ? (
            <p className="capture-message" role="alert">
              {message}
            </p>
          ) : null}
          <button type="button" className="capture-submit" disabled={saving} onClick={() => void save()}>
            {saving ? '保存中…' : failed ? '重試保存記憶卡' : '保存記憶卡'}
          </button>
        </div>
      </div>
    </ReaderSheet>
  );
}
