import { describe, expect, it } from 'vitest';
import type { ReadingScope } from '../../../store';
import { scopeButtonLabel } from './scopeMenu';

const scope = (kind: ReadingScope['kind'], label: string) =>
  ({ kind, documentId: 'd', label, pageStart: 2, pageEnd: 2, anchorIds: [] }) as ReadingScope;

describe('scopeButtonLabel', () => {
  it.each([
    [scope('selection', '選取內容，第 3 頁'), '選取內容，第 3 頁'],
    [scope('chapter', '第 1 章 導論'), '本章：第 1 章 導論'],
    [scope('section', '1.1 什麼是心理學'), '本節：1.1 什麼是心理學'],
  ])('names the scope once: %s', (given, expected) => {
    expect(scopeButtonLabel(given)).toBe(expected);
  });
});
