import { describe, expect, it } from 'vitest';
import { cjkPieces } from './cjkRuns';
import { keptToRelease, lineSpreads, setPieces, type MeasuredLine, type SetPiece } from './lineSpreads';

describe('lineSpreads', () => {
  // Lines of 20 px characters in a column whose right edge is at 210.5 px.
  const text = '心理學是研究心智與行為的科學，它在許多領域都有應用。';
  const line = (from: number, to: number, right: number): MeasuredLine => ({ from, to, right });

  it.each<[string, string, MeasuredLine[], ReturnType<typeof lineSpreads>]>([
    [
      'a full line short of the edge spreads its slack after each character but the last, half a pixel short of the edge',
      text,
      [line(0, 10, 200), line(10, 14, 80)],
      [{ from: 0, to: 10, spacing: 1.11, trailing: true }],
    ],
    ['the last line stays ragged', text, [line(0, 10, 210), line(10, 14, 80)], []],
    ['a line that already reaches the edge is left alone', text, [line(0, 10, 210.2), line(10, 14, 80)], []],
    ['a line of one character is left alone', text, [line(0, 1, 20), line(1, 5, 80)], []],
    ['a line looser than half an em is left ragged', text, [line(0, 3, 60), line(3, 14, 80)], []],
    [
      'a Latin word and a number take no spacing: only the Chinese, the marks and the spaces do',
      '納許（John Nash）在 1994 年得獎',
      [line(0, 22, 192), line(22, 23, 20)],
      // Before the line's last character (得, spaced too): 納 許 （ ␣ ） 在 ␣ ␣ 年.
      [{ from: 0, to: 22, spacing: 2, trailing: true }],
    ],
    [
      'a line ending in a Latin word gives back no spacing at its end',
      '他的名字是 John Nash',
      [line(0, 15, 180), line(15, 16, 20)],
      [{ from: 0, to: 15, spacing: 4.28, trailing: false }],
    ],
    [
      // Ten characters end at 200 px and the stop after them hangs to 220 px: each of the ten gives up a pixel.
      'a line whose stop hangs past the edge is drawn in, its stop ending half a pixel short of the edge',
      '心理學是研究心智科學。它有應用',
      [line(0, 11, 220), line(11, 15, 80)],
      [{ from: 0, to: 11, spacing: -1, trailing: true }],
    ],
    [
      'a citation closing on a half-width bracket draws in the stop that hangs after it',
      '他記不得早餐吃了什麼（Sacks, 2007）。',
      [line(0, 24, 226)],
      // Spaced before the stop: 他 記 不 得 早 餐 吃 了 什 麼 （ , ␣ ）.
      [{ from: 0, to: 24, spacing: -1.15, trailing: true }],
    ],
    ['the last line is drawn in when its stop hangs', '心理學是研究心智科學。', [line(0, 11, 220)], [{ from: 0, to: 11, spacing: -1, trailing: true }]],
    [
      'a line of few characters beside a Latin name leaves its stop hanging rather than set that tight',
      'John Nash 說，',
      [line(0, 12, 230)],
      [],
    ],
    [
      'a character outside the basic plane counts once',
      '𠀋'.repeat(5) + '字'.repeat(5),
      [line(0, 15, 190), line(15, 16, 20)],
      [{ from: 0, to: 15, spacing: 2.22, trailing: true }],
    ],
  ])('%s', (_, text, lines, spreads) => {
    expect(lineSpreads(text, lines, 210.5, 20)).toEqual(spreads);
  });
});

describe('keptToRelease', () => {
  // 納許（John Nash）: the group starts at 2; 20 px characters, the right edge at 210.5 px.
  const text = '他說那位數學家就是納許（John Nash）本人';
  const line = (from: number, to: number, right: number): MeasuredLine => ({ from, to, right });

  it.each<[string, MeasuredLine[], number[], number | undefined]>([
    ['a group that leaves the line before it loose is let go', [line(0, 11, 100), line(11, 24, 260)], [11], 11],
    // 40 px over ten spaced characters: a fifth of an em between them reads as gaps.
    ['a group that leaves a fifth of an em between the characters before it is let go', [line(0, 11, 170), line(11, 24, 260)], [11], 11],
    ['a group after a line that is only a little short stays kept', [line(0, 11, 190), line(11, 24, 260)], [11], undefined],
    ['a group inside its line is not looked at', [line(0, 11, 100), line(11, 24, 260)], [12], undefined],
  ])('%s', (_, lines, kept, released) => {
    expect(keptToRelease(text, lines, 210.5, 20, kept)).toBe(released);
  });
});

describe('setPieces', () => {
  const textOf = (pieces: SetPiece[]): string =>
    pieces
      .map((piece) => {
        if (typeof piece === 'string') return piece;
        if ('half' in piece) return piece.half;
        if ('open' in piece) return piece.open;
        if ('keep' in piece) return textOf(piece.keep);
        if ('tight' in piece) return piece.tight;
        return textOf(piece.pieces);
      })
      .join('');

  it.each<[string, string, Parameters<typeof setPieces>[1], SetPiece[]]>([
    [
      'a spread line cut out of plain text, the rest left as it was',
      '心理學是研究心智的科學',
      { spreads: [{ from: 0, to: 6, spacing: 1.5, trailing: true }], lineStarts: [], released: [] },
      [{ spread: 1.5, trailing: true, pieces: ['心理學是研究'] }, '心智的科學'],
    ],
    [
      'a line ending in a kept Latin name spreads the group with it, its words set tight',
      '納許（John Nash）的一生',
      { spreads: [{ from: 0, to: 13, spacing: 0.5, trailing: true }], lineStarts: [], released: [] },
      [
        { spread: 0.5, trailing: true, pieces: ['納許', { keep: [{ open: '（' }, { tight: 'John' }, ' ', { tight: 'Nash' }, '）'] }] },
        '的一生',
      ],
    ],
    [
      'a bracket that starts a line is marked, inside the line spread or not',
      '甲乙（丙丁）戊（己）',
      { spreads: [{ from: 2, to: 7, spacing: 1, trailing: true }], lineStarts: [2, 7], released: [] },
      ['甲乙', { spread: 1, trailing: true, pieces: [{ open: '（', lineStart: true }, '丙丁）戊'] }, { open: '（', lineStart: true }, '己）'],
    ],
    [
      'a half-width mark keeps its own piece inside a spread line',
      '他說（2007）。後來',
      { spreads: [{ from: 0, to: 9, spacing: 2, trailing: true }], lineStarts: [], released: [] },
      [{ spread: 2, trailing: true, pieces: ['他說', { open: '（' }, { tight: '2007' }, { half: '）' }, '。'] }, '後來'],
    ],
    [
      'a group let go is set as plain text',
      '納許（John Nash）的一生',
      { spreads: [], lineStarts: [], released: [2] },
      ['納許', { open: '（' }, 'John Nash）', '的一生'],
    ],
  ])('%s', (_, text, layout, set) => {
    const result = setPieces(cjkPieces(text), layout);
    expect(result).toEqual(set);
    expect(textOf(result)).toBe(text);
  });
});
