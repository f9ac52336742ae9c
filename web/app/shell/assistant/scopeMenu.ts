// The composer's scope button and menu texts.
import type { ReadingScope, SourceAnchor } from '../../../store';
import { scopeKindLabel } from '../../../study';
import type { ScopeRange } from '../../../study';
import type { OutlineStatus } from '../shellState';
import type { ReadingTask } from './readingTask';

export interface ScopeMenuEntry {
  kind: ReadingScope['kind'];
  label: string;
  disabled: boolean;
}

export function scopeButtonLabel(scope: ReadingScope): string {
  const kind = scopeKindLabel(scope.kind);
  // A label that already names its kind ("選取內容，第 3 頁") is not prefixed with it again.
  return scope.label.startsWith(kind) ? scope.label : `${kind}：${scope.label}`;
}

/** The three entries of the scope menu: the selection, this section and this chapter. */
export function scopeMenuEntries(
  selection: SourceAnchor | undefined,
  task: ReadingTask | undefined,
  section: ScopeRange | undefined,
  chapter: ScopeRange | undefined,
  outlineStatus: OutlineStatus,
): ScopeMenuEntry[] {
  const missing = outlineStatus === 'loading' ? '正在辨識' : '未找到';
  const selectionUsable = selection !== undefined || (task?.scope.kind === 'selection' && Boolean(task.selectedText));
  return [
    { kind: 'selection', label: selection ? `選取內容，第 ${selection.pageIndex + 1} 頁` : '選取內容', disabled: !selectionUsable },
    { kind: 'section', label: `本節：${section?.title ?? missing}`, disabled: !section },
    { kind: 'chapter', label: `本章：${chapter?.title ?? missing}`, disabled: !chapter },
  ];
}

/** The panel's status line. */
export function assistantStatusLine(task: ReadingTask | undefined, pageNumber: number): string {
  if (task?.response) {
    const ids = new Set(task.response.sections.flatMap((section) => section.evidence.map((evidence) => evidence.blockId)));
    return `已連結 ${ids.size} 段原文，可隨時回去查看。`;
  }
  if (task) return `目前範圍：${task.scope.label}，第 ${task.scope.pageStart + 1}-${task.scope.pageEnd + 1} 頁。`;
  return `已綁定第 ${pageNumber} 頁的原文位置。`;
}
