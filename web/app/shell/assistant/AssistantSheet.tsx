// The "導讀" sheet: the task's quotation, scope actions, the streamed answer and its status, or the
// chapter's notes without a task; and the composer with its scope menu.
import type { FormEvent, RefObject } from 'react';
import type { PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { agentMessages } from '../../../api';
import type { EvidenceReference, ReadingScope } from '../../../store';
import { ReaderSheet, useEscapeToClose } from '../../sheets';
import { ChapterNotesPanel, type ChapterNotesView } from '../../../study';
import { LearningResponseView } from '../../../study';
import { ScopeActionButton } from '../../../study';
import { scopeKindIcon } from '../../../study';
import type { ActiveBlock, SetActiveBlock } from '../../../study';
import type { ReadingTask, ScopeAction } from './readingTask';
import { scopeActions } from './readingTask';
import { assistantStatusLine, scopeButtonLabel, type ScopeMenuEntry } from './scopeMenu';
import './assistant.css';

export interface AssistantSheetProps {
  task: ReadingTask | undefined;
  bookOpen: boolean;
  pdf: PDFDocumentProxy | undefined;
  documentId: string | undefined;
  pageNumber: number;
  scope: ReadingScope | undefined;
  menuOpen: boolean;
  menuEntries: ScopeMenuEntry[];
  composer: string;
  composerRef: RefObject<HTMLTextAreaElement | null>;
  notes: ChapterNotesView;
  autoNotes: boolean;
  activeBlock: ActiveBlock | undefined;
  setActiveBlock: SetActiveBlock;
  onClose(): void;
  onScopeAction(action: ScopeAction | 'visualize'): void;
  onJump(evidence: EvidenceReference): void;
  onToggleAutoNotes(): void;
  onComposer(text: string): void;
  onAsk(event: FormEvent): void;
  onMenu(open: boolean): void;
  onChooseScope(kind: ReadingScope['kind']): void;
  /** Opens the account panel, the way on from a request refused for want of a sign-in. */
  onSignIn(): void;
}

export function AssistantSheet(props: AssistantSheetProps) {
  const { task } = props;
  const question = props.composer.trim();
  // The scope menu sits above the sheet on the Escape stack: Escape closes the menu alone.
  useEscapeToClose(props.menuOpen, () => props.onMenu(false));
  return (
    <ReaderSheet title={task?.title ?? '閱讀工具'} eyebrow="Quillmere · 覽帆" onClose={props.onClose} desktopSide>
      <div className="assistant-panel" aria-live="polite" aria-label="導讀面板">
        {task ? (
          <>
            {task.selectedText ? <blockquote className="assistant-quote clamped-quote">{task.selectedText}</blockquote> : null}
            {task.scope.kind !== 'selection' ? (
              <div className="assistant-scope-actions" role="group" aria-label="範圍學習方式">
                {(Object.keys(scopeActions) as ScopeAction[]).map((action) => (
                  <button key={action} type="button" onClick={() => props.onScopeAction(action)}>
                    {scopeActions[action].label}
                  </button>
                ))}
                <button type="button" onClick={() => props.onScopeAction('visualize')}>
                  畫成概念圖
                </button>
              </div>
            ) : null}
            {task.status === 'loading' && !task.response ? <p className="assistant-loading">正在整理原文證據與閱讀順序…</p> : null}
            {task.response ? (
              <LearningResponseView
                response={task.response}
                activeBlock={props.activeBlock}
                setActiveBlock={props.setActiveBlock}
                document={props.pdf}
                documentId={props.documentId}
                onJump={props.onJump}
              />
            ) : null}
            {task.status === 'error' && task.message ? (
              <p className="assistant-error" role="alert">
                {task.message}
              </p>
            ) : null}
            {task.status === 'error' && task.message === agentMessages.signInForAi ? (
              <button type="button" className="primary-button assistant-sign-in" onClick={props.onSignIn}>
                登入
              </button>
            ) : null}
          </>
        ) : (
          <ChapterNotesPanel
            notes={props.notes}
            enabled={props.autoNotes}
            onToggle={props.onToggleAutoNotes}
            activeBlock={props.activeBlock}
            setActiveBlock={props.setActiveBlock}
          />
        )}
        <p className="assistant-status">{assistantStatusLine(task, props.pageNumber)}</p>
      </div>
      <form className="assistant-composer" aria-label="導讀輸入區" onSubmit={props.onAsk}>
        {props.bookOpen && props.scope ? (
          <div className="assistant-scope">
            <button type="button" className="assistant-scope-button" aria-expanded={props.menuOpen} onClick={() => props.onMenu(!props.menuOpen)}>
              {(() => {
                const Glyph = scopeKindIcon(props.scope.kind);
                return <Glyph size={16} aria-hidden="true" />;
              })()}
              <span>{scopeButtonLabel(props.scope)}</span>
              <span aria-hidden="true">▾</span>
            </button>
            {props.menuOpen ? (
              <div className="assistant-scope-menu" role="menu" aria-label="選擇閱讀範圍">
                {props.menuEntries.map((entry) => (
                  <ScopeActionButton
                    key={entry.kind}
                    icon={scopeKindIcon(entry.kind)}
                    label={entry.label}
                    disabled={entry.disabled}
                    active={props.scope?.kind === entry.kind}
                    onChoose={() => props.onChooseScope(entry.kind)}
                  />
                ))}
              </div>
            ) : null}
          </div>
        ) : null}
        <textarea
          ref={props.composerRef}
          aria-label="詢問這本書"
          placeholder={props.bookOpen ? '詢問目前範圍，或先選取一段文字' : '加入 PDF 後，就能開始對話'}
          disabled={!props.bookOpen}
          value={props.composer}
          onChange={(event) => props.onComposer(event.target.value)}
        />
        <button type="submit" aria-label="送出問題" disabled={!props.bookOpen || question === ''}>
          送出
        </button>
      </form>
    </ReaderSheet>
  );
}
