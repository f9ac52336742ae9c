// The settings sheet: appearance and language choices, the service connection check and the
// learning-data backup. It renders the editor's copy of the record and sends every change to it.
import { useEffect, useRef, useState } from 'react';
import { CheckCircle } from '@phosphor-icons/react';
import { ReaderSheet } from '../sheets';
import { applyThemeAndFont, loadStoredSettings, saveStoredSettings, type ReaderSettings } from '../readerSettings';
import { checkConnection, connectionMessages, healthCheckAddress, type ConnectionCheckState } from './connectionCheck';
import { createSettingsEditor, type ChoiceField, type SettingsEditor } from './settingsEditor';
import { displayControls, languageControls, settingsTabs, type ChoiceControl, type SettingsTab } from './settingsChoices';
import { LearningBackupTab } from './LearningBackupTab';
import '../buttons.css';
import './settingsSheet.css';

export interface SettingsModalProps {
  isOpen: boolean;
  onClose: () => void;
  onSettingsChange: (settings: ReaderSettings) => void;
}

function ChoiceButtons({ control, value, onChoose }: { control: ChoiceControl; value: unknown; onChoose: (value: string) => void }) {
  return (
    <fieldset className="settings-field settings-choice-row">
      <legend>{control.label}</legend>
      <div className="settings-choices">
        {control.choices.map((choice) => (
          <button
            key={choice.value}
            type="button"
            className={`settings-choice${choice.value === value ? ' active' : ''}`}
            aria-pressed={choice.value === value}
            onClick={() => onChoose(choice.value)}
          >
            {choice.text}
          </button>
        ))}
      </div>
    </fieldset>
  );
}

function ChoiceList({ control, value, onChoose }: { control: ChoiceControl; value: unknown; onChoose: (value: string) => void }) {
  return (
    <label className="settings-field">
      <span>{control.label}</span>
      <select value={String(value)} onChange={(event) => onChoose(event.target.value)}>
        {control.choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.text}
          </option>
        ))}
      </select>
    </label>
  );
}

function ConnectionCheck({ settings, isOpen }: { settings: ReaderSettings; isOpen: boolean }) {
  const [state, setState] = useState<ConnectionCheckState>({ kind: 'idle' });
  const running = useRef<AbortController | undefined>(undefined);

  useEffect(() => {
    if (!isOpen) return;
    return () => {
      running.current?.abort();
      running.current = undefined;
      setState({ kind: 'idle' });
    };
  }, [isOpen]);

  const run = async () => {
    const controller = new AbortController();
    running.current = controller;
    setState({ kind: 'testing', message: connectionMessages.testing });
    let outcome: ConnectionCheckState | undefined;
    try {
      outcome = await checkConnection(healthCheckAddress(settings.customApiUrl), controller.signal);
    } catch {
      outcome = { kind: 'error', message: connectionMessages.unreachable };
    }
    if (running.current !== controller || !outcome) return;
    running.current = undefined;
    setState(outcome);
  };

  return (
    <section className="settings-section" aria-label="AI 服務">
      <h3 className="settings-section-label">AI 服務</h3>
      <div className="settings-card">
        <span className="settings-card-label">服務</span>
        <strong>Quillmere 閱讀服務</strong>
      </div>
      <button type="button" className="secondary-button settings-check-button" disabled={state.kind === 'testing'} onClick={() => void run()}>
        檢查 AI 服務連線
      </button>
      {state.kind !== 'idle' ? (
        <p className={`settings-check-status settings-check-${state.kind}`} role="status">
          {state.kind === 'success' ? <CheckCircle size={16} weight="fill" aria-hidden="true" /> : null}
          {state.message}
        </p>
      ) : null}
    </section>
  );
}

function AppearanceTab({ settings, editor, refresh }: { settings: ReaderSettings; editor: SettingsEditor; refresh: () => void }) {
  const choose = (field: keyof ReaderSettings) => (value: string) => {
    editor.choose(field as ChoiceField, value as never);
    refresh();
  };
  const type = (value: string) => {
    editor.typeInstruction(value);
    refresh();
  };
  return (
    <div className="settings-tab-body">
      {displayControls.map((control) => (
        <ChoiceButtons key={control.field} control={control} value={settings[control.field]} onChoose={choose(control.field)} />
      ))}
      <label className="settings-field settings-switch">
        <input
          type="checkbox"
          checked={settings.hapticsEnabled}
          onChange={(event) => {
            editor.choose('hapticsEnabled', event.target.checked);
            refresh();
          }}
        />
        <span>操作觸覺回饋</span>
        <small>手機儲存筆記或卡片後，提供輕微回饋。</small>
      </label>
      {languageControls.map((control) => (
        <ChoiceList key={control.field} control={control} value={settings[control.field]} onChoose={choose(control.field)} />
      ))}
      {settings.readingMode === 'expand' ? (
        <label className="settings-field">
          <span>自訂閱讀指令（選填）</span>
          <input
            type="text"
            className="settings-instruction"
            placeholder="例如：用高中生聽得懂的話解釋"
            value={settings.readingInstruction}
            onChange={(event) => type(event.target.value)}
            onCompositionStart={() => editor.compositionStart()}
            onCompositionEnd={(event) => {
              editor.compositionEnd(event.currentTarget.value);
              refresh();
            }}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && !event.nativeEvent.isComposing) editor.commitInstruction();
            }}
            onBlur={() => editor.commitInstruction()}
          />
        </label>
      ) : null}
    </div>
  );
}

export function SettingsModal({ isOpen, onClose, onSettingsChange }: SettingsModalProps) {
  const reportRef = useRef(onSettingsChange);
  useEffect(() => {
    reportRef.current = onSettingsChange;
  });
  const [editor] = useState(() =>
    createSettingsEditor(loadStoredSettings(), {
      save: saveStoredSettings,
      apply: applyThemeAndFont,
      report: (settings) => reportRef.current(settings),
    }),
  );
  const [settings, setSettings] = useState<ReaderSettings>(editor.current);
  const [tab, setTab] = useState<SettingsTab>('appearance');
  const refresh = () => setSettings(editor.current);

  useEffect(() => {
    if (!isOpen) return;
    editor.open(loadStoredSettings());
    setSettings(editor.current);
    setTab('appearance');
    return () => editor.close();
  }, [isOpen, editor]);

  if (!isOpen) return null;
  return (
    <ReaderSheet title="閱讀設定" className="reader-settings-sheet" onClose={onClose}>
      <div className="settings-tabs" role="tablist">
        {settingsTabs.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            aria-selected={tab === entry.id}
            className={`settings-tab${tab === entry.id ? ' active' : ''}`}
            onClick={() => setTab(entry.id)}
          >
            {entry.label}
          </button>
        ))}
      </div>
      {tab === 'appearance' ? <AppearanceTab settings={settings} editor={editor} refresh={refresh} /> : null}
      {tab === 'api' ? <ConnectionCheck settings={settings} isOpen={isOpen} /> : null}
      <LearningBackupTab isOpen={isOpen} visible={tab === 'data'} />
      <footer className="settings-footer">
        <button type="button" className="primary-button" onClick={onClose}>
          完成
        </button>
      </footer>
    </ReaderSheet>
  );
}
