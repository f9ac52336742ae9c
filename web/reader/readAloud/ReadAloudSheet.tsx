// The read-aloud sheet: the controls, the error with a retry, and the paragraphs 30 at a time.
import { useState } from 'react';
import { ReaderSheet } from '../../app';
import { readAloudRates, type ReadAloudState } from './readAloudController';
import { groupRangeLabel, paragraphsPerGroup } from './readAloudGroups';
import type { ReadAloudParagraph } from './speechChunks';
import type { SpeechDriver } from './speechDriver';
import { useReadAloudController } from './useReadAloudController';
import './readAloud.css';

export interface ReadAloudLanguageOption {
  value: string;
  label: string;
}

export interface ReadAloudSheetProps {
  paragraphs: readonly ReadAloudParagraph[];
  /** A speech language tag such as "zh-TW". */
  language: string;
  languageOptions?: readonly ReadAloudLanguageOption[];
  onLanguageChange?(value: string): void;
  onJumpToParagraph?(id: string): void;
  onClose?(): void;
  driver?: SpeechDriver;
}

function isReading(state: ReadAloudState): boolean {
  return state.status === 'speaking' || state.status === 'preparing';
}

function paragraphButtonLabel(state: ReadAloudState, id: string): string {
  if (state.currentParagraphId !== id) return '朗讀此段';
  if (isReading(state)) return '朗讀中';
  return state.status === 'paused' ? '從這段繼續' : '再次朗讀';
}

export function ReadAloudSheet({
  paragraphs,
  language,
  languageOptions = [],
  onLanguageChange,
  onJumpToParagraph,
  onClose,
  driver,
}: ReadAloudSheetProps) {
  const { controller, state } = useReadAloudController({ paragraphs, language, driver });
  const [group, setGroup] = useState(0);
  const prepared = controller.paragraphs;
  const groups = Math.max(1, Math.ceil(prepared.length / paragraphsPerGroup));
  const shownGroup = Math.min(group, groups - 1);
  const shown = prepared.slice(shownGroup * paragraphsPerGroup, (shownGroup + 1) * paragraphsPerGroup);
  const current = state.currentParagraphId;
  const active = isReading(state) || state.status === 'paused';

  const mainButton = isReading(state)
    ? { label: '暫停', run: () => controller.pause() }
    : state.status === 'paused'
      ? { label: '從這段繼續', run: () => controller.resume() }
      : { label: current !== null ? '再次朗讀' : '開始朗讀', run: () => controller.play() };

  return (
    <ReaderSheet
      title="朗讀"
      eyebrow="READ ALOUD"
      className="read-aloud-sheet"
      onClose={() => {
        void controller.close();
        onClose?.();
      }}
    >
      {onLanguageChange && languageOptions.length > 0 ? (
        <label className="read-aloud-field">
          原文朗讀語言
          <select value={language} onChange={(event) => onLanguageChange(event.target.value)}>
            {languageOptions.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
      ) : null}
      <div className="read-aloud-controls" role="group" aria-label="朗讀控制">
        <label className="read-aloud-field">
          語速
          <select value={String(state.rate)} onChange={(event) => void controller.setRate(Number(event.target.value))}>
            {readAloudRates.map((rate) => (
              <option key={rate} value={String(rate)}>
                {rate}×
              </option>
            ))}
          </select>
        </label>
        <button type="button" className="read-aloud-main" disabled={prepared.length === 0} onClick={() => void mainButton.run()}>
          {mainButton.label}
        </button>
        <button type="button" disabled={!active} onClick={() => void controller.stop()}>
          停止
        </button>
      </div>
      <p className="read-aloud-note">暫停後會從這段開頭繼續。離開朗讀或切換 App 會停止播放。</p>
      {prepared.some((paragraph) => paragraph.chunks.length > 1) ? (
        <p className="read-aloud-note" role="status">
          較長段落會分段播放，內容完整保留。
        </p>
      ) : null}
      {state.status === 'error' && state.error ? (
        <div className="read-aloud-error" role="alert">
          <p>{state.error.message}</p>
          {current !== null ? (
            <button type="button" onClick={() => void controller.play(current)}>
              重試朗讀
            </button>
          ) : null}
        </div>
      ) : null}
      {prepared.length === 0 ? (
        <div className="empty-state read-aloud-empty">
          <p>目前沒有可朗讀的段落</p>
          <p>請先回到閱讀內容，選取有文字的段落後再試。</p>
        </div>
      ) : (
        <>
          <ol className="read-aloud-paragraphs" aria-label="可朗讀段落" start={shownGroup * paragraphsPerGroup + 1}>
            {shown.map((paragraph, position) => {
              const isCurrent = paragraph.id === current;
              return (
                <li
                  key={paragraph.id}
                  className={isCurrent ? 'read-aloud-current' : undefined}
                  aria-current={isCurrent ? 'true' : undefined}
                >
                  <p className="read-aloud-label">{paragraph.label ?? `第 ${shownGroup * paragraphsPerGroup + position + 1} 段`}</p>
                  <p className="read-aloud-text">{paragraph.text}</p>
                  {isCurrent && paragraph.chunks.length > 1 && state.currentChunkIndex !== null ? (
                    <p className="read-aloud-chunk">
                      分段 {state.currentChunkIndex + 1} / {paragraph.chunks.length}
                    </p>
                  ) : null}
                  <div className="read-aloud-paragraph-actions">
                    <button type="button" onClick={() => void controller.play(paragraph.id)}>
                      {paragraphButtonLabel(state, paragraph.id)}
                    </button>
                    {onJumpToParagraph ? (
                      <button
                        type="button"
                        onClick={() => {
                          void controller.stop();
                          onJumpToParagraph(paragraph.id);
                        }}
                      >
                        回到原文
                      </button>
                    ) : null}
                  </div>
                </li>
              );
            })}
          </ol>
          {prepared.length > paragraphsPerGroup ? (
            <nav className="read-aloud-groups" aria-label="朗讀段落導覽">
              <button type="button" disabled={shownGroup === 0} onClick={() => setGroup(shownGroup - 1)}>
                上一組段落
              </button>
              <span>{groupRangeLabel(shownGroup, prepared.length)}</span>
              <button type="button" disabled={shownGroup >= groups - 1} onClick={() => setGroup(shownGroup + 1)}>
                下一組段落
              </button>
            </nav>
          ) : null}
        </>
      )}
    </ReaderSheet>
  );
}

export default ReadAloudSheet;
