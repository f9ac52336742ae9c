// The small tables around the reading assistant: its actions with their labels and learning modes,
// scope labels, and the open book's translation start flag.
import { BookOpenText, Highlighter, ListBullets, type Icon } from '@phosphor-icons/react';
import type { LearningMode, ReadingScope } from '../../store';
import type { TranslationAuthorization } from '../../translation';

export type LearningAction = 'expand' | 'translate' | 'explain' | 'verify' | 'note' | 'ask' | 'visualize';

export const learningActionLabels: Record<LearningAction, string> = {
  expand: '展開這段',
  translate: '翻譯原文',
  explain: '解釋這段',
  verify: '查證內容',
  note: '整理筆記',
  ask: '問這段',
  visualize: '畫成概念圖',
};

/** The learning run's mode of each action; drawing a concept map is not a learning run. */
export const learningActionModes: Record<Exclude<LearningAction, 'visualize'>, LearningMode> = {
  expand: 'expand',
  translate: 'translate',
  explain: 'explain',
  verify: 'verify',
  note: 'note',
  ask: 'ask',
};

export function scopeKindLabel(kind: ReadingScope['kind']): string {
  if (kind === 'selection') return '選取內容';
  if (kind === 'chapter') return '本章';
  return '本節';
}

const scopeIcons: Record<ReadingScope['kind'], Icon> = {
  selection: Highlighter,
  section: ListBullets,
  chapter: BookOpenText,
};

export function scopeKindIcon(kind: ReadingScope['kind']): Icon {
  return scopeIcons[kind] ?? ListBullets;
}

export function isTranslationAuthorized(flag: TranslationAuthorization): boolean {
  return flag === 'authorized';
}

export function toggleTranslationAuthorization(flag: TranslationAuthorization): TranslationAuthorization {
  return flag === 'authorized' ? 'not-authorized' : 'authorized';
}
