import { describe, expect, it } from 'vitest';
import { ankiDeckFileName, exportAnkiDeck, type AnkiCard } from './ankiDeck';
import { htmlFieldText, readAnkiText } from './testing/ankiTextReader';

const excerptMarkup = (excerpt: string) => `<br><small style="color:#64748b">依據：${excerpt}</small>`;

describe('exportAnkiDeck', () => {
  it('writes the header and one line per card', () => {
    expect(
      exportAnkiDeck([
        { front: 'a\tb\nc', back: 'B', sourceExcerpt: 'E', tags: ['t1', 't2'] },
        { front: 'F', back: 'B' },
        { front: 'G', back: 'B', tags: [] },
        { front: 'H', back: 'B', tags: ['', 'x y', '', 'z'] },
      ]),
    ).toBe(
      [
        '#separator:tab',
        '#html:true',
        '#tags column:3',
        `a b<br>c\tB${excerptMarkup('E')}\tt1 t2`,
        `F\tB${excerptMarkup('')}\tQuillmere`,
        `G\tB${excerptMarkup('')}\t`,
        `H\tB${excerptMarkup('')}\tx_y z`,
      ].join('\n'),
    );
  });

  const lineBreaks: Array<[string, string]> = [
    ['U+2028', '\u2028'], ['U+2029', '\u2029'], ['NEL', '\u0085'], ['VT', '\v'], ['FF', '\f'], ['FS', '\x1c'], ['GS', '\x1d'], ['RS', '\x1e'],
  ];

  // Each card as the reader should see it after import: tabs as spaces, every line break a line feed.
  const hostile: Array<[string, AnkiCard]> = [
    ['tab', { front: 'a\tb', back: 'c\td', sourceExcerpt: 'e\tf', tags: ['x'] }],
    ['line feed', { front: 'a\nb', back: 'c\nd', sourceExcerpt: 'e\nf', tags: ['x'] }],
    ['CRLF', { front: 'a\r\nb', back: 'c\r\nd', sourceExcerpt: 'e\r\nf', tags: ['x'] }],
    ['bare CR', { front: 'a\rb', back: 'c\rd', sourceExcerpt: 'e\rf', tags: ['x'] }],
    ['leading quote', { front: '"quoted" front', back: '"b"', sourceExcerpt: '"e"', tags: ['x'] }],
    ['leading hash', { front: '#hash', back: '#b', sourceExcerpt: '#e', tags: ['#t'] }],
    ['markup', { front: '<b>bold</b>', back: '<i>x</i>', sourceExcerpt: '<script>', tags: ['x'] }],
    ['ampersand', { front: 'A & B &amp;', back: '&lt;', sourceExcerpt: '&', tags: ['x'] }],
    ['spaced tag', { front: 'f', back: 'b', sourceExcerpt: 'e', tags: ['Introduction to Psychology', 'two\tparts'] }],
    ['no excerpt', { front: 'f', back: 'b', tags: ['x'] }],
    ['no tags', { front: 'f', back: 'b', sourceExcerpt: 'e', tags: [] }],
    ['quote in a tag', { front: 'f', back: 'b', sourceExcerpt: 'e', tags: ['"q"', 'r'] }],
    ...lineBreaks.map(([name, brk]): [string, AnkiCard] => [
      `${name} before "#"`,
      { front: `a${brk}#b`, back: `c${brk}#d`, sourceExcerpt: `e${brk}#f`, tags: [`t${brk}#u`] },
    ]),
    ['NEL and US inside tags', { front: 'f', back: 'b', sourceExcerpt: 'e', tags: ['one\u0085two', 'three\x1ffour'] }],
  ];
  const asShown = (text: string) => text.replace(/\t/g, ' ').replace(/\r\n|[\n\v\f\r\x1c-\x1e\x85\u2028\u2029]/g, '\n');

  it('gives back every card of a hostile table as one record with the same text and tags', () => {
    const text = exportAnkiDeck(hostile.map(([, card]) => card));
    const imported = readAnkiText(text);
    expect(imported.headers).toEqual({ separator: 'tab', html: 'true', 'tags column': '3' });
    expect(imported.notes).toHaveLength(hostile.length);
    imported.notes.forEach((note, index) => {
      const [name, card] = hostile[index];
      const [front, back] = note.fields.map(htmlFieldText);
      expect({ name, front, back, tags: note.tags }).toEqual({
        name,
        front: asShown(card.front),
        back: `${asShown(card.back)}\n<small style="color:#64748b">依據：${asShown(card.sourceExcerpt ?? '')}</small>`,
        tags: (card.tags ?? []).map((tag) => tag.replace(/[\s\x1c-\x1f\x85]/gu, '_')),
      });
    });
  });
});

describe('ankiDeckFileName', () => {
  it('uses the UTC date', () => {
    expect(ankiDeckFileName(new Date('2026-05-31T23:30:00-02:00'))).toBe('Quillmere_Anki_Deck_2026-06-01.txt');
  });
});
