// The data tab: the books with their learning data, the export of the chosen ones and the import
// of an archive file. The work itself is the learning-backup module's.
import { useEffect, useState } from 'react';
import { createLearningBackup, emptyBackupState, type LearningBackupDeps, type LearningBackupState } from './learningBackup';
import { defaultBackupDeps } from './defaultBackupDeps';

export interface LearningBackupTabProps {
  isOpen: boolean;
  visible: boolean;
  deps?: LearningBackupDeps;
}

export function LearningBackupTab({ isOpen, visible, deps = defaultBackupDeps }: LearningBackupTabProps) {
  const [state, setState] = useState<LearningBackupState>(emptyBackupState);
  const [backup] = useState(() => createLearningBackup(deps, setState));

  useEffect(() => {
    if (!isOpen) return;
    backup.open();
    return () => backup.close();
  }, [isOpen, backup]);

  if (!visible) return null;
  const chosen = state.summaries.filter((summary) => state.selected.has(summary.document.documentId));
  const chosenNotes = chosen.reduce((sum, summary) => sum + summary.noteCount, 0);
  return (
    <div className="settings-tab-body settings-backup">
      <div className="settings-card settings-backup-card">
        <p>
          <span className="settings-card-label">本機書籍紀錄</span>
          <strong>
            {state.summaries.length}
            {' 本'}
          </strong>
        </p>
        <p>
          <span className="settings-card-label">已選學習資料</span>
          <strong>
            {chosen.length}
            {' 本 · '}
            {chosenNotes}
            {' 則筆記'}
          </strong>
        </p>
      </div>
      <fieldset className="settings-backup-books">
        <legend>選擇要備份的書籍</legend>
        {state.summaries.length === 0 ? <p className="settings-empty">目前沒有可備份的書籍學習資料。</p> : null}
        {state.summaries.map((summary) => (
          <label key={summary.document.documentId} className="settings-backup-book">
            <input
              type="checkbox"
              checked={state.selected.has(summary.document.documentId)}
              onChange={() => backup.toggle(summary.document.documentId)}
            />
            <span className="settings-backup-title">{summary.document.title}</span>
            <small>
              {`${summary.noteCount} 則筆記 · ${summary.flashcardCount} 張卡片 · ${summary.glossaryCount} 個術語 · ${summary.overrideCount} 筆修訂`}
              {summary.sourceAvailable ? ' · 原始 PDF 已在本機' : ' · 未找到原始 PDF，匯入時會略過'}
            </small>
            {summary.excerpts.length > 0 ? <small className="settings-backup-excerpt">{`摘錄會一併匯出：「${summary.excerpts[0]}」`}</small> : null}
          </label>
        ))}
      </fieldset>
      <p className="settings-hint">JSON 只包含選取書籍的筆記、來源錨點、卡片、術語與個人修訂；PDF、完整翻譯、登入資料與 API 金鑰不會放入檔案。</p>
      <div className="settings-backup-actions">
        <button
          type="button"
          className="secondary-button"
          disabled={state.selected.size === 0 || state.busy}
          onClick={() => void backup.exportSelected()}
        >
          匯出選取的學習資料（JSON）
        </button>
        <label className={`secondary-button settings-import${state.busy ? ' disabled' : ''}`}>
          匯入學習資料（JSON）
          <input
            type="file"
            accept=".json"
            className="settings-import-input"
            disabled={state.busy}
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = '';
              if (file) void backup.importFile(file);
            }}
          />
        </label>
      </div>
      {state.status ? (
        <p className="settings-backup-status" role="status">
          {state.status}
        </p>
      ) : null}
    </div>
  );
}
