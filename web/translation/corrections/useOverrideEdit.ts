// The state both correction sheets share: the field, one save at a time, the failure message, and
// a reset whenever the sheet is given another target or revision.
import { useCallback, useRef, useState } from 'react';

export interface OverrideEditOptions {
  /** Changes whenever the sheet shows another target or another revision. */
  identity: string;
  initialValue: string;
  failureMessage: string;
  onSave: (value: string) => Promise<void>;
  onRestore?: () => Promise<void>;
  onClose: () => void;
}

export type OverrideEdit = ReturnType<typeof useOverrideEdit>;

export function useOverrideEdit({ identity, initialValue, failureMessage, onSave, onRestore, onClose }: OverrideEditOptions) {
  const [shown, setShown] = useState(identity);
  const [value, setValue] = useState(initialValue);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | undefined>();
  const current = useRef(identity);
  const busy = useRef(false);
  current.current = identity;

  if (shown !== identity) {
    setShown(identity);
    setValue(initialValue);
    setFailure(undefined);
  }

  const settle = useCallback(
    async (action: () => Promise<void>) => {
      if (busy.current) return;
      busy.current = true;
      const startedFor = identity;
      setSaving(true);
      setFailure(undefined);
      try {
        await action();
        if (current.current === startedFor) onClose();
      } catch {
        if (current.current === startedFor) setFailure(failureMessage);
      } finally {
        busy.current = false;
        setSaving(false);
      }
    },
    [failureMessage, identity, onClose],
  );

  const trimmed = value.trim();
  return {
    value,
    setValue,
    saving,
    failure,
    canSave: !saving && trimmed !== '',
    save: () => (trimmed === '' ? Promise.resolve() : settle(() => onSave(trimmed))),
    restore: onRestore ? () => settle(onRestore) : undefined,
  };
}
