import type { ReactNode } from 'react';
import type { ReadingView } from '../../store';
import { useEscapeToClose } from '../sheets';
import type { StatusButton, StatusLine } from './pageStatus';

export interface PageWorkspaceProps {
  pageIndex: number;
  pageCount: number;
  view: ReadingView;
  zoom: number;
  overflowOpen: boolean;
  assistantOpen: boolean;
  dueCards: number;
  noteCount: number;
  status: StatusLine | undefined;
  children?: ReactNode;
  onPage(step: -1 | 1): void;
  onView(view: ReadingView): void;
  onZoom(step: -0.5 | 0.5): void;
  onOverflow(open: boolean): void;
  onFlashcards(): void;
  onNotes(): void;
  onAssistant(): void;
  onStatusButton(action: StatusButton): void;
}

/** Page-by-page reading: the toolbar, the one status line and the page. */
export function PageWorkspace(props: PageWorkspaceProps) {
  // The open overflow menu takes Escape before anything beneath it.
  useEscapeToClose(props.overflowOpen, () => props.onOverflow(false));
  const fromOverflow = (run: () => void) => () => {
    props.onOverflow(false);
    run();
  };
  return (
    <div className="reader-split">
      <section className="reader-workspace" aria-label="PDF 閱讀區">
        <div className="reader-toolbar">
          <button type="button" disabled={props.pageIndex <= 0} onClick={() => props.onPage(-1)}>
            上一頁
          </button>
          <span className="reader-position">
            <span className="reader-position-current">{props.pageIndex + 1}</span>/ {props.pageCount}
          </span>
          <button type="button" disabled={props.pageIndex >= props.pageCount - 1} onClick={() => props.onPage(1)}>
            下一頁
          </button>
          <div className="reader-view-switch" role="group" aria-label="閱讀版面">
            <button type="button" aria-pressed={props.view === 'page'} onClick={() => props.onView('page')}>
              PDF 原頁
            </button>
            <button type="button" aria-pressed={props.view === 'reflow'} onClick={() => props.onView('reflow')}>
              閱讀版
            </button>
          </div>
          <div className="reader-overflow">
            <button type="button" aria-expanded={props.overflowOpen} onClick={() => props.onOverflow(!props.overflowOpen)}>
              更多
            </button>
            {props.overflowOpen ? (
              <>
                <div className="reader-overflow-backdrop" onClick={() => props.onOverflow(false)} />
                <div className="reader-overflow-menu">
                  {props.view === 'page' ? (
                    <>
                      <button type="button" disabled={props.zoom <= 1} onClick={fromOverflow(() => props.onZoom(-0.5))}>
                        縮小
                      </button>
                      <button type="button" disabled={props.zoom >= 3} onClick={fromOverflow(() => props.onZoom(0.5))}>
                        放大
                      </button>
                    </>
                  ) : null}
                  <button type="button" title="開啟 SRS 記憶卡" onClick={fromOverflow(props.onFlashcards)}>
                    {`記憶卡 ${props.dueCards > 0 ? `(${props.dueCards})` : ''}`}
                  </button>
                  <button type="button" onClick={fromOverflow(props.onNotes)}>
                    {`我的筆記 ${props.noteCount > 0 ? `(${props.noteCount})` : ''}`}
                  </button>
                  <button type="button" aria-pressed={props.assistantOpen} onClick={fromOverflow(props.onAssistant)}>
                    導讀
                  </button>
                </div>
              </>
            ) : null}
          </div>
        </div>
        {props.status ? (
          <div role="status" className="reader-source-status">
            <span>
              {props.status.text}
              {props.status.detail ? <small className="reader-source-status-detail">{props.status.detail}</small> : null}
            </span>
            {props.status.button ? (
              <button type="button" onClick={() => props.onStatusButton(props.status!.button!.action)}>
                {props.status.button.label}
              </button>
            ) : null}
          </div>
        ) : null}
        {props.children}
      </section>
    </div>
  );
}
