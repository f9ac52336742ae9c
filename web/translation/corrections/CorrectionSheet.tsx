// The frame both correction sheets share: the sheet, the form that saves on submit, the failure
// message, and the restore and save buttons.
import type { FormEvent, ReactNode } from 'react';
import { ReaderSheet } from '../../app';
import type { OverrideEdit } from './useOverrideEdit';
import './correctionSheets.css';

export interface CorrectionSheetProps {
  title: string;
  eyebrow: string;
  edit: OverrideEdit;
  /** Shown on the button that removes the reader's override, when there is one to remove. */
  restoreLabel: string;
  /** Shown on the save button while no save is under way. */
  saveLabel: string;
  onClose: () => void;
  children: ReactNode;
}

export function CorrectionSheet({ title, eyebrow, edit, restoreLabel, saveLabel, onClose, children }: CorrectionSheetProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void edit.save();
  };
  return (
    <ReaderSheet title={title} eyebrow={eyebrow} onClose={onClose}>
      <form className="correction-sheet" onSubmit={submit}>
        {children}
        {edit.failure && (
          <p className="correction-sheet-failure" role="alert">
            {edit.failure}
          </p>
        )}
        <div className="correction-sheet-actions">
          {edit.restore && (
            <button type="button" className="secondary-button correction-sheet-secondary" disabled={edit.saving} onClick={() => void edit.restore?.()}>
              {restoreLabel}
            </button>
          )}
          <button type="submit" className="primary-button" disabled={!edit.canSave}>
            {edit.saving ? '儲存中…' : saveLabel}
          </button>
        </div>
      </form>
    </ReaderSheet>
  );
}
