// The source passages an answer section rests on, each with the way back to its page.
import type { EvidenceReference } from '../../store';
import { FormulaText } from '../../app';

export type JumpToEvidence = (evidence: EvidenceReference) => void;

export function EvidenceList({ evidence, onJump }: { evidence: readonly EvidenceReference[]; onJump?: JumpToEvidence }) {
  return (
    <ol className="evidence-list">
      {evidence.map((item, index) => (
        <li key={`${item.blockId}-${index}`} className="evidence-item">
          <span className="evidence-page">第 {item.pageIndex + 1} 頁</span>
          {onJump ? (
            <button
              type="button"
              className="evidence-jump"
              data-evidence-jump=""
              onClick={(event) => {
                event.stopPropagation();
                onJump(item);
              }}
            >
              返回原文第 {item.pageIndex + 1} 頁
            </button>
          ) : null}
          <blockquote className="evidence-excerpt">
            <FormulaText text={item.excerpt} />
          </blockquote>
        </li>
      ))}
    </ol>
  );
}
