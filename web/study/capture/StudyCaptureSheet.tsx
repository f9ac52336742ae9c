// The capture sheet: keeps a passage as a note or a flashcard with every keystroke safe as a draft;
// without a passage it lists the book's notes. Its logic lives in StudyCapture.
import { useEffect, useRef, useState, useSyncExternalStore, type FormEvent } from 'react';
import { Cards, NotePencil } from '@phosphor-icons/react';
import { ReaderSheet } from '../../app';
import type { StudyNote } from '../../store';
import { quoteLabels } from '../notes/noteReview';
import type { CaptureSource, DraftFields, DraftKind } from './draftIdentity';
import { StudyCapture, draftStatusTexts, type CaptureActions, type CaptureState, type DraftStore } from './studyCapture';
import './capture.css';

export interface StudyCaptureSheetProps {
  source: CaptureSource | undefined;
  initialMode?: DraftKind;
  notes: readonly StudyNote[];
  documentId: string | undefined;
  store: DraftStore | undefined;
  onClose: () => void;
  onSaveNote: CaptureActions['saveNote'];
  onSaveCard: CaptureActions['saveCard'];
  onJumpToNote: (note: StudyNote) => void;
  onOpenNoteReview?: () => void;
}

const noSubscription = () => () => undefined;

function DraftStatusLine({ state, onRetry }: { state: CaptureState; onRetry: () => void }) {
  const { status } = state;
  if (status.kind === 'idle') return null;
  if (status.kind === 'error') {
    return (
      <p className="capture-status is-error" role="status">
        {status.message}{' '}
        <button type="button" onClick={onRetry}>
          重試
        </button>
      </p>
    );
  }
  return (
    <p className="capture-status" role="status">
      {draftStatusTexts[status.kind]}
    </p>
  );
}

interface DraftFieldProps {
  label: string;
  rows: number;
  hint: string;
  field: keyof DraftFields;
  state: CaptureState;
  capture: StudyCapture | undefined;
}

function DraftField({ label, rows, hint, field, state, capture }: DraftFieldProps) {
  return (
    <label className="capture-field">
      <span>{label}</span>
      <textarea
        rows={rows}
        placeholder={hint}
        value={state.fields[field]}
        disabled={state.status.kind === 'loading'}
        onChange={(event) => capture?.edit(field, event.target.value)}
      />
    </label>
  );
}

function PassageQuote({ source }: { source: CaptureSource }) {
  const page = source.pageIndex + 1;
  if (!source.selectedQuote) {
    return (
      <div className="capture-passage">
        <p className="capture-passage-label">第 {page} 頁原文</p>
        <blockquote className="clamped-quote">{source.excerpt}</blockquote>
      </div>
    );
  }
  return (
    <div className="capture-passage">
      <p className="capture-passage-label">{quoteLabels[source.selectedQuote.kind]}</p>
      <blockquote className="clamped-quote">{source.selectedQuote.text}</blockquote>
      <details>
        <summary>第 {page} 頁對應原文段落</summary>
        <blockquote className="clamped-quote">{source.excerpt}</blockquote>
      </details>
    </div>
  );
}

function NotesList({ notes, onJump, onOpenNoteReview, onClose }: {
  notes: readonly StudyNote[];
  onJump: (note: StudyNote) => void;
  onOpenNoteReview?: () => void;
  onClose: () => void;
}) {
  if (notes.length === 0) {
    return (
      <div className="empty-state capture-empty">
        <p className="capture-empty-title">還沒有筆記</p>
        <p>在閱讀版點一段文字，或在原始頁面選取文字，就能寫下自己的理解。</p>
        <button type="button" onClick={onClose}>
          回到閱讀
        </button>
      </div>
    );
  }
  return (
    <div className="capture-notes">
      {onOpenNoteReview ? (
        <button type="button" className="capture-review" onClick={onOpenNoteReview}>
          用筆記複習
        </button>
      ) : null}
      <ul>
        {notes.map((note) => (
          <li key={note.noteId}>
            <button type="button" className="capture-note" onClick={() => onJump(note)}>
              <span className="capture-note-page">第 {note.pageIndex + 1} 頁 · 返回原文 </span>
              <span className="capture-note-body">{note.body}</span>
              {note.selectedQuote ? (
                <span className="capture-note-quote">
                  {quoteLabels[note.selectedQuote.kind]}：{note.selectedQuote.text}
                </span>
              ) : null}
              <span className="capture-note-excerpt">原文段落：{note.sourceExcerpt}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function StudyCaptureSheet(props: StudyCaptureSheetProps) {
  const { source, initialMode = 'note', notes, documentId, store, onClose } = props;
  const latest = useRef(props);
  latest.current = props;
  const [capture, setCapture] = useState<StudyCapture>();

  useEffect(() => {
    const created = new StudyCapture(documentId, store, {
      saveNote: (...args) => latest.current.onSaveNote(...args),
      saveCard: (...args) => latest.current.onSaveCard(...args),
      close: () => {
        created.dispose();
        latest.current.onClose();
      },
    });
    setCapture(created);
    const flush = () => created.flush();
    window.addEventListener('pagehide', flush);
    return () => {
      window.removeEventListener('pagehide', flush);
      created.dispose();
    };
  }, [documentId, store]);

  useEffect(() => {
    capture?.setSource(source, initialMode);
  }, [capture, source, initialMode]);

  const state = useSyncExternalStore(capture?.subscribe ?? noSubscription, () => capture?.getState());
  const close = () => {
    capture?.dispose();
    onClose();
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void capture?.submit();
  };

  return (
    <ReaderSheet title={source ? '把這段留下來' : '我的筆記'} eyebrow="閱讀學習" onClose={close} desktopSide>
      {!source ? (
        <NotesList notes={notes} onJump={props.onJumpToNote} onOpenNoteReview={props.onOpenNoteReview} onClose={close} />
      ) : !state || state.mode === 'list' ? null : (
        <form className="capture-form" onSubmit={submit}>
          <PassageQuote source={source} />
          <div className="capture-modes" role="group" aria-label="儲存方式">
            <button type="button" aria-pressed={state.mode === 'note'} onClick={() => capture?.setMode('note')}>
              <NotePencil size={16} aria-hidden="true" /> 寫筆記
            </button>
            <button type="button" aria-pressed={state.mode === 'card'} onClick={() => capture?.setMode('card')}>
              <Cards size={16} aria-hidden="true" /> 做記憶卡
            </button>
          </div>
          <DraftStatusLine state={state} onRetry={() => capture?.retry()} />
          {state.mode === 'note' ? (
            <DraftField label="我的筆記" rows={5} hint="寫下重點、疑問或想法…" field="body" state={state} capture={capture} />
          ) : (
            <>
              <DraftField label="問題" rows={2} hint="讀到這段後，想考自己什麼？" field="front" state={state} capture={capture} />
              <DraftField label="答案" rows={3} hint="寫下你的答案" field="back" state={state} capture={capture} />
            </>
          )}
          {state.message ? (
            <p className="capture-message" role="alert">
              {state.message}
              {state.cleanupPending ? (
                <>
                  {' '}
                  <button type="button" onClick={() => void capture?.retryCleanup()}>
                    重試清理
                  </button>
                </>
              ) : null}
            </p>
          ) : null}
          <button type="submit" className="capture-submit" disabled={!capture?.canSave()}>
            {state.saving ? '儲存中…' : state.mode === 'note' ? '儲存筆記' : '加入記憶卡'}
          </button>
        </form>
      )}
    </ReaderSheet>
  );
}
