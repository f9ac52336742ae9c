import { describe, expect, it } from 'vitest';
import { optionText } from './quizOptionText';

describe('optionText', () => {
  it.each([
    ['A. 心理學研究行為', 0, '心理學研究行為'],
    ['B．心智歷程', 1, '心智歷程'],
    ['（C）記憶', 2, '記憶'],
    ['(D) memory', 3, 'memory'],
    ['C、感覺', 2, '感覺'],
    ['A：定義', 0, '定義'],
    // Another letter, a word starting with the letter, or a marker alone are kept.
    ['B. 不是這一題的字母', 0, 'B. 不是這一題的字母'],
    ['Attention shapes memory', 0, 'Attention shapes memory'],
    ['A.', 0, 'A.'],
    ['E. 第五個', 4, 'E. 第五個'],
  ])('%s (choice %i) reads %s', (option, index, expected) => {
    expect(optionText(option, index)).toBe(expected);
  });
});
