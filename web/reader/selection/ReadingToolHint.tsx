// The dismissible hint that points a new reader at the selection tools.
import { useState } from 'react';
import { X } from '@phosphor-icons/react';
import { isToolsHintDismissed, rememberToolsHintDismissed } from './toolsHintStorage';
import './selection.css';

export interface ReadingToolHintProps {
  pageMode: boolean;
  onExplore(): void;
}

export function ReadingToolHint({ pageMode, onExplore }: ReadingToolHintProps) {
  const [dismissed, setDismissed] = useState(isToolsHintDismissed);
  if (dismissed) return null;
  return (
    <aside className="reading-tool-hint" aria-label="閱讀工具提示">
      <div className="reading-tool-hint-text">
        <strong>選一句，也能讀得更深入。</strong>
        <p>
          反白文字即可解說、寫筆記或看原文。
          {pageMode ? '電腦可用 ← → 翻頁。' : null}
        </p>
      </div>
      <button type="button" onClick={onExplore}>
        探索工具
      </button>
      <button
        type="button"
        className="reading-tool-hint-dismiss"
        aria-label="不再顯示閱讀提示"
        onClick={() => {
          setDismissed(true);
          rememberToolsHintDismissed();
        }}
      >
        <X size={16} weight="bold" aria-hidden="true" />
      </button>
    </aside>
  );
}
