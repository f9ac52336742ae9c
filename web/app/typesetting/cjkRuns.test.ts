import { describe, expect, it } from 'vitest';
import { cjkPieces, piecesText, type CjkPiece } from './cjkRuns';

describe('cjkPieces', () => {
  it.each<[string, string, CjkPiece[]]>([
    ['a closing bracket before a stop', '（2007）。', [{ open: '（' }, '2007', { half: '）' }, '。']],
    ['an opening bracket after a comma', '他說，「好」', ['他說，', { half: '「' }, '好」']],
    ['two opening brackets', '「（註）」', [{ open: '「' }, { half: '（' }, '註', { half: '）' }, '」']],
    ['a stop before a closing quote keeps its width', '好。」後來', ['好。」後來']],
    ['a lone bracket pair keeps its width', '心理學（一門科學）是', ['心理學', { open: '（' }, '一門科學）是']],
    ['a short Latin name in parentheses', '納許（John Nash）的', ['納許', { keep: [{ open: '（' }, 'John Nash）'] }, '的']],
    ['a Latin title in plain parentheses', '電影(A Beautiful Mind)中', ['電影', { keep: ['(A Beautiful Mind)'] }, '中']],
    [
      'a citation kept whole, its bracket halved before the stop',
      '（O’Connor, 2007）。',
      [{ keep: [{ open: '（' }, 'O’Connor, 2007', { half: '）' }] }, '。'],
    ],
    ['a Chinese aside is not kept', '（見第 2 章）', [{ open: '（' }, '見第 2 章）']],
    [
      'a long Latin aside may break',
      '（the study of the mind and behavior today）',
      [{ open: '（' }, 'the study of the mind and behavior today）'],
    ],
  ])('%s', (_, text, pieces) => {
    expect(cjkPieces(text)).toEqual(pieces);
    expect(piecesText(pieces)).toBe(text);
  });
});
