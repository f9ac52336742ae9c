// The settings sheet's controls: tabs, and each control's label and choices in display order.
import type { ReaderSettings } from '../readerSettings';

export type SettingsTab = 'appearance' | 'api' | 'data';

export const settingsTabs: readonly { id: SettingsTab; label: string }[] = [
  { id: 'appearance', label: '閱讀外觀' },
  { id: 'api', label: 'AI 與隱私' },
  { id: 'data', label: '資料與備份' },
];

export interface ChoiceControl<K extends keyof ReaderSettings = keyof ReaderSettings> {
  field: K;
  label: string;
  kind: 'buttons' | 'list';
  choices: readonly { value: string; text: string }[];
}

const control = <K extends keyof ReaderSettings>(
  field: K,
  label: string,
  kind: ChoiceControl['kind'],
  choices: [string, string][],
): ChoiceControl<K> => ({ field, label, kind, choices: choices.map(([value, text]) => ({ value, text })) });

/** The button rows shown before the haptics switch. */
export const displayControls: readonly ChoiceControl[] = [
  control('theme', '閱讀背景', 'buttons', [
    ['auto', '自動'],
    ['studio', '純白'],
    ['paper', '紙色'],
    ['night', '夜間'],
    ['night-warm', '暖夜'],
  ]),
  control('fontSize', '字體大小', 'buttons', [
    ['standard', '標準 (100%)'],
    ['medium', '適中 (115%)'],
    ['large', '大字 (130%)'],
  ]),
  control('lineHeight', '行距', 'buttons', [
    ['snug', '緊密'],
    ['standard', '標準'],
    ['airy', '寬鬆'],
  ]),
  control('readingWidth', '每行長度', 'buttons', [
    ['narrow', '短'],
    ['standard', '標準'],
    ['wide', '長'],
  ]),
];

/** The lists shown after the haptics switch. */
export const languageControls: readonly ChoiceControl[] = [
  control('targetLanguage', '翻譯成', 'list', [
    ['zh-TW', '繁體中文'],
    ['zh-CN', '简体中文'],
    ['en', 'English'],
    ['ja', '日本語'],
  ]),
  control('academicDomain', '書籍領域', 'list', [
    ['general', '一般學術'],
    ['law', '法律與政經'],
    ['engineering', '理工與工程'],
    ['medical', '生物與醫學'],
  ]),
  control('sourceLanguage', '原文語言', 'list', [
    ['auto', '自動偵測'],
    ['en', '英文'],
    ['de', '德文'],
    ['ja', '日文'],
    ['fr', '法文'],
  ]),
  control('readingMode', '閱讀方式（濾鏡）', 'list', [
    ['translate', '忠實翻譯'],
    ['expand', '白話重述（簡化）'],
  ]),
];
