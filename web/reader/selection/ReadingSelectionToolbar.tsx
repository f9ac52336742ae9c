// The toolbar over reading text: explain, write a note about, or look at the sources of what the
// reader selected.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { X } from '@phosphor-icons/react';
import { ReaderSheet } from '../../app';
import type { ReadingSelection } from './readingMarkup';
import { codePointCount } from './selectionWithSources';
import { watchReadingSelection } from './selectionWatcher';
import './selection.css';

export interface ReadingSelectionToolbarProps {
  documentKey: string;
  onNote(selection: ReadingSelection): void;
  onExplain(selection: ReadingSelection): void;
  onOpenPage(pageIndex: number): void;
}

/** A mouse press keeps the focus (and so the selection) where it is; touch and pen act normally. */
function keepSelection(event: ReactMouseEvent) {
  event.preventDefault();
}

function clearDocumentSelection() {
  document.getSelection()?.removeAllRanges();
}

export function ReadingSelectionToolbar({ documentKey, onNote, onExplain, onOpenPage }: ReadingSelectionToolbarProps) {
  const [shown, setShown] = useState<ReadingSelection>();
  const [sheet, setSheet] = useState<ReadingSelection>();
  const sheetOpen = useRef(false);
  sheetOpen.current = sheet !== undefined;

  useEffect(() => {
    setShown(undefined);
    return watchReadingSelection(document, { frozen: () => sheetOpen.current, onSelection: setShown });
  }, [documentKey]);

  /** Takes the shown selection, clears the document's and hides the bar, then runs. */
  const act = (run: (selection: ReadingSelection) => void) => () => {
    if (!shown) return;
    clearDocumentSelection();
    setShown(undefined);
    run(shown);
  };

  return (
    <>
      {shown && !sheet ? (
        <div className="reading-selection-toolbar" role="toolbar" aria-label="選取文字工具" onMouseDown={keepSelection}>
          <span className="reading-selection-count">已選取 {codePointCount(shown.text)} 字</span>
          <button type="button" onClick={act(onExplain)}>
            解說
          </button>
          <button type="button" onClick={act(onNote)}>
            寫筆記
          </button>
          <button type="button" onClick={act(setSheet)}>
            看原文
          </button>
          <button
            type="button"
            className="reading-selection-dismiss"
            aria-label="取消文字選取"
            onClick={() => {
              clearDocumentSelection();
              setShown(undefined);
            }}
          >
            <X size={16} weight="bold" aria-hidden="true" />
          </button>
        </div>
      ) : null}
      {sheet ? <SelectionSourcesSheet selection={sheet} onClose={() => setSheet(undefined)} onOpenPage={onOpenPage} /> : null}
    </>
  );
}

interface SourcesSheetProps {
  selection: ReadingSelection;
  onClose(): void;
  onOpenPage(pageIndex: number): void;
}

function SelectionSourcesSheet({ selection, onClose, onOpenPage }: SourcesSheetProps) {
  return (
    <ReaderSheet title="選取內容與原文" onClose={onClose} desktopSide className="reading-sources-sheet">
      <h3>{selection.kind === 'translation' ? '你選取的譯文' : '你選取的文字'}</h3>
      <blockquote className="reading-sources-quote">{selection.text}</blockquote>
      <h3>對應的原文段落</h3>
      <p className="reading-sources-note">譯文與原文的句序可能不同，以下保留完整來源段落供你核對。</p>
      {selection.sources.map((source, position) => (
        <section key={position} className="reading-source-block">
          <p lang="en">{source.excerpt}</p>
          <button
            type="button"
            onClick={() => {
              onClose();
              requestAnimationFrame(() => onOpenPage(source.pageIndex));
            }}
          >
            查看第 {source.pageIndex + 1} 頁
          </button>
        </section>
      ))}
    </ReaderSheet>
  );
}
