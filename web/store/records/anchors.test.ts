// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import {
  anchorMatchesPage,
  createAnchor,
  createSelectionAnchor,
  normalizeSelectionRects,
  quoteSelectorForRange,
  sourceAnchorForBlock,
} from './anchors';
import type { ContentBlock } from './schemas';
import { contentHash, documentId, sha256Hex } from '../testing/testFixtures';

const rect = { x: 0.1, y: 0.2, width: 0.5, height: 0.05 };

const block = (n: number, text: string): ContentBlock => ({
  blockId: `4fa16a52-9f53-8e70-ab62-${n.toString(16).padStart(12, '0')}`,
  documentId,
  pageIndex: 4,
  kind: 'paragraph',
  source: 'pdf-text-layer',
  text,
  rect,
  readingOrder: n,
  confidence: 1,
});

describe('createAnchor', () => {
  test('gives a fresh id and time, replacing given ones', () => {
    const anchor = createAnchor({
      anchorId: 'given',
      createdAt: 'given',
      documentId,
      documentHash: contentHash,
      pageIndex: 0,
      rects: [rect],
      selectedText: ' nephron ',
      contextHash: sha256Hex('x'),
    });
    expect(anchor.anchorId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4/);
    expect(anchor.createdAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
    expect(anchor.selectedText).toBe('nephron');
  });

  test.each([
    ['an empty selected text', { selectedText: '  ', rects: [rect] }],
    ['no rectangle', { selectedText: 'x', rects: [] }],
  ])('refuses %s', (_, fields) => {
    expect(() =>
      createAnchor({ documentId, documentHash: contentHash, pageIndex: 0, contextHash: sha256Hex('x'), ...fields }),
    ).toThrow();
  });
});

describe('sourceAnchorForBlock', () => {
  const long = (fill: string) => `${fill.repeat(60)}  \n  ${fill.repeat(60)}`;
  const blocks = [block(1, long('a')), block(2, 'The  nephron\nfilters blood.'), block(3, long('c'))];

  test('quotes 80 units of each neighbour, collapsed, and hashes the quote as compact JSON', () => {
    const anchor = sourceAnchorForBlock(contentHash, blocks[1], blocks);
    const prefix = `${'a'.repeat(60)} ${'a'.repeat(60)}`.slice(-80);
    const suffix = `${'c'.repeat(60)} ${'c'.repeat(60)}`.slice(0, 80);
    expect(anchor.quote).toEqual({
      exact: 'The nephron filters blood.',
      prefix,
      suffix,
      sourceBlockIds: [blocks[1].blockId],
    });
    expect(prefix).toHaveLength(80);
    const json = `{"exact":"The nephron filters blood.","prefix":"${prefix}","suffix":"${suffix}","sourceBlockIds":["${blocks[1].blockId}"]}`;
    expect(anchor.contextHash).toBe(sha256Hex(json));
    expect(anchor).toMatchObject({
      anchorVersion: 1,
      documentId,
      documentHash: contentHash,
      pageIndex: 4,
      rects: [rect],
      selectedText: 'The  nephron\nfilters blood.',
    });
  });

  test.each([
    ['the first block', blocks[0], '', expect.any(String)],
    ['the last block', blocks[2], expect.any(String), ''],
    ['a block not on the page', block(9, 'elsewhere'), '', ''],
  ])('%s', (_, target, prefix, suffix) => {
    const anchor = sourceAnchorForBlock(contentHash, target, blocks);
    expect(anchor.quote).toEqual({ exact: target.text.replace(/\s+/g, ' ').trim(), prefix, suffix, sourceBlockIds: [target.blockId] });
  });
});

describe('anchor context at a surrogate pair', () => {
  // 79 letters beside a character outside the BMP: 80 units would cut the pair in half.
  const italicA = '\u{1D44E}';
  const before = `${italicA}${'p'.repeat(79)}`;
  const after = `${'s'.repeat(79)}${italicA}`;

  test.each([
    ['a block quote', () => sourceAnchorForBlock(contentHash, block(2, 'mid'), [block(1, before), block(2, 'mid'), block(3, after)]).quote!],
    [
      'a selection quote',
      () => {
        document.body.innerHTML = `<div><span>${before}</span><b>mid</b><span>${after}</span></div>`;
        const root = document.body.firstElementChild!;
        const range = document.createRange();
        range.selectNodeContents(root.querySelector('b')!);
        return quoteSelectorForRange(root, range, 'mid');
      },
    ],
  ])('%s keeps whole characters only', (_name, quote) => {
    const { prefix, suffix } = quote();
    expect(prefix).toBe('p'.repeat(79));
    expect(suffix).toBe('s'.repeat(79));
  });
});

describe('quoteSelectorForRange', () => {
  function page(html: string) {
    const root = document.createElement('div');
    root.innerHTML = html;
    document.body.replaceChildren(root);
    return root;
  }

  test('a selection at the very start has an empty prefix; context is collapsed', () => {
    const root = page('<p>Alpha beta</p><p>gamma\n\n  delta</p>');
    const text = root.querySelector('p')!.firstChild!;
    const range = document.createRange();
    range.setStart(text, 0);
    range.setEnd(text, 5);
    expect(quoteSelectorForRange(root, range, 'Alpha')).toEqual({ exact: 'Alpha', prefix: '', suffix: 'betagamma delta' });
  });

  test('prefix and suffix keep the last and first 80 units', () => {
    const root = page(`<span>${'x'.repeat(100)}</span><b>mid</b><span>${'y'.repeat(100)}</span>`);
    const range = document.createRange();
    range.selectNodeContents(root.querySelector('b')!);
    const quote = quoteSelectorForRange(root, range, ' mid ');
    expect(quote).toEqual({ exact: 'mid', prefix: 'x'.repeat(80), suffix: 'y'.repeat(80) });
    const anchor = createSelectionAnchor({ documentId, documentHash: contentHash, pageIndex: 0, selectedText: 'mid', rects: [rect], quote });
    expect(anchor.contextHash).toBe(sha256Hex(JSON.stringify({ exact: 'mid', prefix: 'x'.repeat(80), suffix: 'y'.repeat(80) })));
    expect(anchor.anchorVersion).toBe(1);
  });
});

describe('normalizeSelectionRects', () => {
  const pageBox = { left: 100, top: 50, width: 200, height: 400 };

  test('cuts at the page edge, drops rectangles outside or empty, keeps order', () => {
    expect(
      normalizeSelectionRects(pageBox, [
        { left: 150, top: 90, right: 350, bottom: 130 },
        { left: 400, top: 100, right: 450, bottom: 120 },
        { left: 120, top: 250, right: 120, bottom: 260 },
        { left: 80, top: 450, right: 200, bottom: 500 },
      ]),
    ).toEqual([{ x: 0.25, y: 0.1, width: 0.75, height: 0.1 }]);
  });

  test.each([
    [{ ...pageBox, width: 0 }],
    [{ ...pageBox, height: -1 }],
  ])('refuses a page box %o', (box) => {
    expect(() => normalizeSelectionRects(box, [])).toThrow('Page dimensions must be positive');
  });
});

test('anchorMatchesPage compares book, hash and page', () => {
  const anchor = { documentId, documentHash: contentHash, pageIndex: 2 };
  expect(anchorMatchesPage(anchor, documentId, contentHash, 2)).toBe(true);
  expect(anchorMatchesPage(anchor, documentId, contentHash, 3)).toBe(false);
  expect(anchorMatchesPage(anchor, documentId, sha256Hex('other'), 2)).toBe(false);
});
