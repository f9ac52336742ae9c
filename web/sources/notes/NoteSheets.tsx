import { useSyncExternalStore, type ReactNode } from 'react';
import { NotePencil } from '@phosphor-icons/react';
import { ReaderSheet } from '../../app';
import { blockLabel, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import { findNoteBlock, noteBodyLimit, type NoteEditor } from './noteEditor';
import type { ReadableNote } from './noteRecords';
import './notes.css';

export const noteSheetTexts = {
  write: '寫筆記',
  save: '保存筆記',
  mine: '我的筆記',
  back: '返回原文',
  unmatched: '原文位置無法核對，請重新開啟來源。',
  empty: '在一段原文下點選「寫筆記」，即可保存筆記。',
} as const;

/** The "寫筆記" button under every block of the reading window. */
export function WriteNoteButton({ onClick }: { onClick: () => void }) {
  return (
    <button type="button" className="source-note-write" onClick={onClick}>
      <NotePencil size={18} aria-hidden="true" />
      {noteSheetTexts.write}
    </button>
  );
}

export interface NoteEditorSheetProps {
  editor: NoteEditor;
  /** The workspace's message, shown as an alert. */
  message: string;
  /** An exclusive operation of the workspace is running. */
  busy: boolean;
}

/** The note editor of the annotated block; nothing is shown while no block is annotated. */
export function NoteEditorSheet({ editor, message, busy }: NoteEditorSheetProps) {
  const { block, text, status } = useSyncExternalStore(editor.subscribe, editor.getState);
  if (!block) return null;
  return (
    <ReaderSheet title={noteSheetTexts.write} eyebrow={blockLabel(block)} onClose={() => editor.close()}>
      <blockquote className="source-note-quote">{block.text}</blockquote>
      <p className="source-note-status" role="status">
        {status}
      </p>
      {message ? <p role="alert">{message}</p> : null}
      <label className="source-note-field">
        {noteSheetTexts.mine}
        <textarea rows={6} maxLength={noteBodyLimit} value={text} onChange={(event) => editor.change(event.target.value)} />
      </label>
      <button type="button" className="primary-button" disabled={!editor.canSave(busy)} onClick={() => void editor.save()}>
        {noteSheetTexts.save}
      </button>
    </ReaderSheet>
  );
}

export interface NotesListSheetProps {
  document: ReadableDocument;
  notes: ReadableNote[];
  message: string;
  onClose: () => void;
  onMessage: (message: string) => void;
  onGoToBlock: (block: ReadableBlock) => void;
  /** The backup and restore actions. */
  actions?: ReactNode;
}

/** The notes of the open document, in stored order; choosing one goes back to its block. */
export function NotesListSheet({ document, notes, message, onClose, onMessage, onGoToBlock, actions }: NotesListSheetProps) {
  const choose = (note: ReadableNote) => {
    const block = findNoteBlock(document, note);
    if (!block) {
      onMessage(noteSheetTexts.unmatched);
      return;
    }
    onClose();
    requestAnimationFrame(() => onGoToBlock(block));
  };
  return (
    <ReaderSheet title={noteSheetTexts.mine} eyebrow={document.title} onClose={onClose}>
      {message ? <p role="alert">{message}</p> : null}
      {actions}
      {notes.length === 0 ? (
        <p>{noteSheetTexts.empty}</p>
      ) : (
        <ul className="source-notes">
          {notes.map((note) => (
            <li key={note.noteId}>
              <button type="button" onClick={() => choose(note)}>
                <span className="source-note-body">{note.body}</span>
                <span className="source-note-excerpt">{note.sourceExcerpt}</span>
                <span className="source-note-back">{noteSheetTexts.back}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </ReaderSheet>
  );
}
