// The reader's own rendering of a glossary term, for this book only.
import type { GlossaryTerm, UserOverride } from '../../store';
import { CorrectionSheet } from '../corrections/CorrectionSheet';
import { glossaryOverrideTarget, type AppliedGlossaryTerm } from '../corrections/userOverrides';
import { useOverrideEdit } from '../corrections/useOverrideEdit';

export interface GlossaryTermEditSheetProps {
  /** The term; its model rendering is shown, whichever rendering is in force. */
  term: GlossaryTerm | AppliedGlossaryTerm;
  /** The reader's override in force, if any. */
  revision?: UserOverride;
  /** Stores the trimmed rendering; the sheet closes when it resolves. */
  onSave: (value: string) => Promise<void>;
  /** Removes the override; offered only with a revision. */
  onRestore: () => Promise<void>;
  onClose: () => void;
}

export function GlossaryTermEditSheet({ term, revision, onSave, onRestore, onClose }: GlossaryTermEditSheetProps) {
  const target = glossaryOverrideTarget(term);
  const edit = useOverrideEdit({
    identity: JSON.stringify([
      target.targetKey,
      target.baseHash,
      target.modelTargetTerm,
      revision?.overrideId,
      revision?.baseHash,
      revision?.value,
    ]),
    initialValue: revision?.value ?? target.modelTargetTerm,
    failureMessage: '術語修訂尚未儲存，請再試一次。',
    onSave,
    onRestore: revision ? onRestore : undefined,
    onClose,
  });
  return (
    <CorrectionSheet
      title="編輯術語譯名"
      eyebrow="只套用於這本書"
      edit={edit}
      restoreLabel="使用目前模型譯名"
      saveLabel={revision ? '儲存我的譯名' : '儲存術語譯名'}
      onClose={onClose}
    >
      <p>
        英文原文：<span lang="en">{term.sourceTerm}</span>
      </p>
      <p>目前模型譯名：{target.modelTargetTerm}</p>
      {term.sourceBlockIds.length === 0 && <p className="correction-sheet-note">原文位置未標記，無法猜測頁碼。</p>}
      {revision && revision.baseHash !== target.baseHash && (
        <p className="correction-sheet-notice" role="status">
          模型譯名已更新；你的個人譯名仍保留，請核對後再決定。
        </p>
      )}
      <label className="correction-sheet-field">
        我的譯名
        <input value={edit.value} onChange={(event) => edit.setValue(event.target.value)} />
      </label>
      <button type="button" className="secondary-button correction-sheet-secondary" onClick={() => edit.setValue(term.sourceTerm)}>
        保留英文
      </button>
    </CorrectionSheet>
  );
}
