// The reader's own version of a translated passage, for this book only.
import { FormulaText } from '../../app';
import type { UserOverride } from '../../store';
import { CorrectionSheet } from './CorrectionSheet';
import type { TranslationOverrideTarget } from './userOverrides';
import { useOverrideEdit } from './useOverrideEdit';

export interface TranslationEditSheetProps {
  target: TranslationOverrideTarget;
  /** The reader's edit in force, if any. */
  revision?: UserOverride;
  /** Stores the trimmed text; the sheet closes when it resolves. */
  onSave: (value: string) => Promise<void>;
  /** Removes the edit; offered only with a revision. */
  onRestore: () => Promise<void>;
  onClose: () => void;
}

export function TranslationEditSheet({ target, revision, onSave, onRestore, onClose }: TranslationEditSheetProps) {
  const edit = useOverrideEdit({
    identity: JSON.stringify([target.targetKey, target.baseHash, revision?.overrideId, revision?.baseHash, revision?.value]),
    initialValue: revision?.value ?? target.modelText,
    failureMessage: '編輯尚未儲存，請再試一次。',
    onSave,
    onRestore: revision ? onRestore : undefined,
    onClose,
  });
  return (
    <CorrectionSheet
      title="調整這段翻譯"
      eyebrow={`第 ${target.pageIndex + 1} 頁 · 只套用於這本書`}
      edit={edit}
      restoreLabel="恢復 AI 譯文"
      saveLabel={revision ? '儲存編輯' : '儲存翻譯'}
      onClose={onClose}
    >
      {revision && revision.baseHash !== target.baseHash && (
        <p className="correction-sheet-notice" role="status">
          AI 譯文已更新。仍保留你編輯的版本，你可以核對後繼續編輯，或恢復 AI 譯文。
        </p>
      )}
      <details className="correction-sheet-original">
        <summary>查看 AI 原始譯文</summary>
        <FormulaText text={target.modelText} />
      </details>
      <label className="correction-sheet-field">
        我的譯文
        <textarea rows={8} value={edit.value} onChange={(event) => edit.setValue(event.target.value)} />
      </label>
      <p className="correction-sheet-note">可調整用語或句子。儲存後顯示你編輯的譯文，英文原文與 AI 原始譯文仍保留。</p>
    </CorrectionSheet>
  );
}
