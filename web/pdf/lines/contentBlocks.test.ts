import { expect, test } from 'vitest';
import { deriveDocumentId } from '../../store';
import { extractPageContentBlocks, extractScopeContentBlocks, type TextDocument } from './contentBlocks';
import { textReadAhead } from './pageTextContent';
import type { TextPage } from './pageTextLines';

/**
 * A document of pages that log when they are opened ("open n"), when their text is asked for
 * ("text n") and when their analysis starts ("read n", the analysis's first look at the page's
 * size); `fails` names the pages and the step that fails on each.
 */
type Failure = { page: number; step: 'open' | 'text' };
function loggingDocument(events: string[], fails: readonly Failure[] = []): TextDocument {
  const failsAt = (number: number, step: Failure['step']) => fails.some((fail) => fail.page === number && fail.step === step);
  const page = (number: number): TextPage => ({
    getViewport: () => {
      if (events.at(-1) !== `read ${number}`) events.push(`read ${number}`);
      return { width: 600, height: 800, transform: [1, 0, 0, -1, 0, 800] };
    },
    getTextContent: async () => {
      events.push(`text ${number}`);
      if (failsAt(number, 'text')) throw new Error(`no text on page ${number}`);
      return { items: [{ str: `Line on page ${number}`, transform: [10, 0, 0, 10, 50, 700], width: 90, height: 10 }] };
    },
  });
  return {
    getPage: async (number) => {
      events.push(`open ${number}`);
      await new Promise((resolve) => setTimeout(resolve, 1));
      if (failsAt(number, 'open')) throw new Error(`page ${number} is damaged`);
      return page(number);
    },
  };
}

const highestPage = (events: readonly string[], step: string) =>
  Math.max(0, ...events.filter((event) => event.startsWith(`${step} `)).map((event) => Number(event.split(' ')[1])));

test('a range of pages is read in page order, with the text of the next page asked for ahead and none past the range', async () => {
  const events: string[] = [];
  const blocks = await extractScopeContentBlocks(loggingDocument(events), deriveDocumentId('scope'), 2, 4);
  expect(blocks.map((b) => [b.pageIndex, b.readingOrder, b.text])).toEqual([
    [2, 0, 'Line on page 3'],
    [3, 0, 'Line on page 4'],
    [4, 0, 'Line on page 5'],
  ]);
  for (const number of [3, 4, 5]) {
    expect(events.filter((event) => event === `open ${number}` || event === `text ${number}`)).toEqual([`open ${number}`, `text ${number}`]);
  }
  const reads = events.filter((event) => event.startsWith('read '));
  expect(reads).toEqual(['read 3', 'read 4', 'read 5']);
  for (const number of [3, 4]) {
    const before = events.slice(0, events.indexOf(`read ${number}`));
    // The next page is already asked for when a page is read, and no page further than that.
    expect(before).toContain(`open ${number + 1}`);
    expect(highestPage(before, 'open')).toBe(Math.min(5, number + textReadAhead));
  }
  expect(highestPage(events, 'open')).toBe(5);
});

test.each([
  { failure: 'a page that cannot be opened', fails: [{ page: 4, step: 'open' }], error: 'page 4 is damaged', reads: ['read 3'] },
  { failure: 'a page that gives no text', fails: [{ page: 4, step: 'text' }], error: 'no text on page 4', reads: ['read 3', 'read 4'] },
  {
    failure: 'a page that gives no text before one that cannot be opened',
    fails: [{ page: 3, step: 'text' }, { page: 4, step: 'open' }],
    error: 'no text on page 3',
    reads: ['read 3'],
  },
] satisfies Array<{ failure: string; fails: Failure[]; error: string; reads: string[] }>)(
  '$failure fails the range with its own error, after the pages before it are read',
  async ({ fails, error, reads }) => {
    const events: string[] = [];
    await expect(extractScopeContentBlocks(loggingDocument(events, fails), deriveDocumentId('scope'), 2, 4)).rejects.toThrow(error);
    expect(events.filter((event) => event.startsWith('read '))).toEqual(reads);
  },
);

test('readers of the same pages (the book map, the page run) share the blocks of each page, built once', async () => {
  const events: string[] = [];
  const document = loggingDocument(events);
  const pages = new Map<number, Promise<TextPage>>();
  const stable: TextDocument = {
    getPage: (number) => pages.get(number) ?? pages.set(number, document.getPage(number)).get(number)!,
  };
  const documentId = deriveDocumentId('scope');
  const first = await extractScopeContentBlocks(stable, documentId, 2, 3);
  const second = await extractScopeContentBlocks(stable, documentId, 3, 4);
  expect(second[0]).toBe(first[1]);
  expect(events.filter((event) => event.startsWith('read '))).toEqual(['read 3', 'read 4', 'read 5']);
});

type Row = [string, number, number, number] | [string, number, number, number, 'code'];

/** A page of text items: each row is [text, left, baseline from the page's foot, type size], and "code" for a monospaced face. */
function itemsPage(rows: readonly Row[]): TextPage {
  return {
    getViewport: () => ({ width: 600, height: 800, transform: [1, 0, 0, -1, 0, 800] }),
    getTextContent: async () => ({
      items: rows.map(([str, x, y, size, face]) => ({
        str,
        transform: [size, 0, 0, size, x, y],
        width: str.length * size * (face ? 0.6 : 0.45),
        height: size,
        ...(face ? { fontName: face } : {}),
      })),
      styles: { code: { fontFamily: 'monospace' } },
    }),
  };
}

const BODY_LINE = 'the body text of the column runs on in lines of the same length';

test.each<[string, readonly Row[], string[]]>([
  [
    'a permission note at the foot of the first column, under its text, is a note',
    [
      ...Array.from({ length: 30 }, (_, i): [string, number, number, number] => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ['© 2026 The authors. Permission to copy this paper', 40, 322, 8],
      ['is granted for any use.', 40, 313, 8],
      ...Array.from({ length: 40 }, (_, i): [string, number, number, number] => [BODY_LINE, 320, 700 - 12 * i, 10]),
    ],
    ['© 2026 The authors. Permission to copy this paper', 'is granted for any use.'],
  ],
  [
    'small lines above the body text at a column foot are no notes',
    [
      ...Array.from({ length: 30 }, (_, i): [string, number, number, number] => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ['1 a small line between the text', 40, 322, 8],
      ...Array.from({ length: 5 }, (_, i): [string, number, number, number] => [BODY_LINE, 40, 300 - 12 * i, 10]),
    ],
    [],
  ],
  [
    'a listing set small at a column foot, its line numbers smaller still, holds no notes',
    [
      ...Array.from({ length: 30 }, (_, i): Row => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ...[1, 2, 3].flatMap((n): Row[] => [[String(n), 40, 340 - 10 * n, 5], [`x${n} = ${n};`, 60, 340 - 10 * n, 8, 'code']]),
      ['(End definition for x1 and others.)', 40, 298, 8],
    ],
    [],
  ],
  [
    'notes over a folio set well above the page foot are notes, an address in a typewriter face among them',
    [
      ...Array.from({ length: 30 }, (_, i): Row => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ['∗ This manual describes version 3.', 40, 320, 8],
      ['† The Computer Centre', 40, 311, 8],
      ['Egham Hill', 44, 302, 8],
      ['someone@example.org', 44, 293, 8, 'code'],
      ['1', 300, 250, 10],
    ],
    ['∗ This manual describes version 3.', '† The Computer Centre', 'Egham Hill', 'someone@example.org'],
  ],
  [
    'notes under the last column’s text run on above the page’s middle, line close under line',
    [
      ...Array.from({ length: 50 }, (_, i): Row => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ...Array.from({ length: 20 }, (_, i): Row => [BODY_LINE, 340, 700 - 12 * i, 10]),
      ['1 For help with the installation, write to the address below.', 340, 450, 8],
      ['2 Available with the distribution.', 340, 440, 8],
      ['3 L. Lamport, A Document Preparation System (1996).', 340, 430, 8],
      ['4 D. E. Knuth, The Book of the Program (1986).', 340, 420, 8],
      ['5 M. Goossens, The Companion (1994).', 340, 410, 8],
      ['6 H. Kopka, A Guide (1995).', 340, 400, 8],
      ['7 S. Rahtz, The Web Companion (1999).', 340, 390, 8],
    ],
    [
      '1 For help with the installation, write to the address below.',
      '2 Available with the distribution.',
      '3 L. Lamport, A Document Preparation System (1996).',
      '4 D. E. Knuth, The Book of the Program (1986).',
      '5 M. Goossens, The Companion (1994).',
      '6 H. Kopka, A Guide (1995).',
      '7 S. Rahtz, The Web Companion (1999).',
    ],
  ],
  [
    'a table set in the notes’ type at a column foot, its cells figures, holds no notes; a note under it is one',
    [
      ...Array.from({ length: 30 }, (_, i): Row => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ['TABLE 2. Radii of the ions.', 40, 325, 8],
      ...(['Cu 0.800 14.10', 'Ag 0.990 15.90'] as const).flatMap((row, at) =>
        row.split(' ').map((cell, column): Row => [cell, 40 + 50 * column, 310 - 10 * at, 8]),
      ),
      ['1 A note under the table.', 40, 270, 8],
    ],
    ['1 A note under the table.'],
  ],
  [
    'a folio set smaller than the text, alone under it at the foot, is no note',
    [...Array.from({ length: 30 }, (_, i): Row => [BODY_LINE, 40, 700 - 12 * i, 10]), ['13', 400, 300, 9]],
    [],
  ],
  [
    'a folio set as small as the notes over it is not one of them',
    [
      ...Array.from({ length: 30 }, (_, i): Row => [BODY_LINE, 40, 700 - 12 * i, 10]),
      ['1 A note under the text.', 40, 330, 8],
      ['13', 400, 290, 8],
    ],
    ['1 A note under the text.'],
  ],
])('%s', async (_, rows, notes) => {
  const documentId = deriveDocumentId('notes');
  const blocks = await extractPageContentBlocks(itemsPage(rows), documentId, 0);
  expect(blocks.filter((block) => block.kind === 'footnote').map((block) => block.text)).toEqual(notes);
});
