// The translated pages of the current chapter as notes beside the reading view.
import type { ChapterTarget } from '../../store';
import type { ChapterPageState } from '../../translation';
import { FormulaText } from '../../app';
import type { ActiveBlock, SetActiveBlock } from './activeBlock';
import { chapterNotesProgress, chapterNotesToggleLabel } from './chapterNotesStatus';
import { SyncedSection } from './SyncedSection';
import './answers.css';

export interface ChapterNotesView {
  target: Pick<ChapterTarget, 'title'> | undefined;
  pages: readonly ChapterPageState[];
  done: number;
  total: number;
}

export interface ChapterNotesPanelProps {
  notes: ChapterNotesView;
  enabled: boolean;
  onToggle: () => void;
  activeBlock: ActiveBlock | undefined;
  setActiveBlock: SetActiveBlock;
}

export function ChapterNotesPanel({ notes, enabled, onToggle, activeBlock, setActiveBlock }: ChapterNotesPanelProps) {
  const { progress, missing, waiting } = chapterNotesProgress(enabled, notes.pages, notes.done, notes.total);
  const ready = notes.pages
    .filter((page) => page.status === 'ready' && page.response)
    .sort((a, b) => a.pageIndex - b.pageIndex);
  return (
    <aside className="chapter-notes">
      <header className="chapter-notes-header">
        <h2>本章內容</h2>
        <p className="chapter-notes-title">{notes.target?.title ?? '尚未選擇章節'}</p>
        <button type="button" className="chapter-notes-toggle" aria-pressed={enabled} onClick={onToggle}>
          {chapterNotesToggleLabel(enabled, notes.pages)}
        </button>
      </header>
      {progress ? <p className="chapter-notes-progress">{progress}</p> : null}
      {ready.map((page) => (
        <div key={page.pageIndex} className="chapter-notes-page">
          <h3>第 {page.pageIndex + 1} 頁</h3>
          {page.response!.sections.map((section, index) => (
            <SyncedSection
              key={index}
              blockIds={section.evidence.map((item) => item.blockId)}
              activeBlock={activeBlock}
              setActiveBlock={setActiveBlock}
            >
              <p>
                <FormulaText text={section.body} />
              </p>
            </SyncedSection>
          ))}
        </div>
      ))}
      {waiting ? <p className="chapter-notes-waiting">正在整理這一章的原文…</p> : null}
      {missing ? <p className="chapter-notes-missing">{missing}</p> : null}
    </aside>
  );
}
