// The settings sheet's copy of the record and how a change leaves it: every change is stored at
// once; a choice is applied and reported at once. The reading instruction is reported only when
// the reader is done with it (blur, Enter, closing, or 800 ms without typing, never while an input
// method is still composing), because each report renews the request identity and restarts the
// chapter run.
import type { ReaderSettings } from '../readerSettings';

export const INSTRUCTION_IDLE_MS = 800;

export interface SettingsEditorEffects {
  save(settings: ReaderSettings): void;
  apply(settings: ReaderSettings): void;
  report(settings: ReaderSettings): void;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

export type ChoiceField = Exclude<keyof ReaderSettings, 'readingInstruction' | 'customApiKey'> & string;

export interface SettingsEditor {
  readonly current: ReaderSettings;
  /** Starts over from `settings` (the sheet opened); nothing pending is carried over. */
  open(settings: ReaderSettings): void;
  /** One field changed by a control other than the instruction field. */
  choose<K extends ChoiceField>(field: K, value: ReaderSettings[K]): ReaderSettings;
  /** One keystroke in the instruction field. */
  typeInstruction(value: string): ReaderSettings;
  compositionStart(): void;
  compositionEnd(value: string): ReaderSettings;
  /** Blur or Enter: a pending instruction is reported now, unless an input method is composing. */
  commitInstruction(): void;
  /** The sheet closes: a pending instruction is reported whatever the composition state. */
  close(): void;
}

export function createSettingsEditor(initial: ReaderSettings, effects: SettingsEditorEffects): SettingsEditor {
  const setTimer = effects.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const clearTimer = effects.clearTimer ?? ((timer: unknown) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  let current = initial;
  let pending = false;
  let composing = false;
  let timer: unknown;

  const stopTimer = () => {
    if (timer !== undefined) clearTimer(timer);
    timer = undefined;
  };

  const reportNow = () => {
    stopTimer();
    pending = false;
    effects.apply(current);
    effects.report(current);
  };

  const flush = (force: boolean) => {
    if (!pending || (composing && !force)) return;
    reportNow();
  };

  const keep = (value: string) => {
    current = { ...current, readingInstruction: value };
    effects.save(current);
    pending = true;
    stopTimer();
    if (!composing) timer = setTimer(() => flush(false), INSTRUCTION_IDLE_MS);
    return current;
  };

  return {
    get current() {
      return current;
    },
    open(settings) {
      stopTimer();
      pending = false;
      composing = false;
      current = settings;
    },
    choose(field, value) {
      current = { ...current, [field]: value };
      effects.save(current);
      reportNow();
      return current;
    },
    typeInstruction: keep,
    compositionStart() {
      composing = true;
      stopTimer();
    },
    compositionEnd(value) {
      composing = false;
      return keep(value);
    },
    commitInstruction: () => flush(false),
    close() {
      flush(true);
      composing = false;
    },
  };
}
