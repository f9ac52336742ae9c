import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { contentBlockSchema, deriveBlockId, deriveDocumentId, type ContentBlock } from '../../store';
import { extractPageContentBlocks, extractScopeContentBlocks } from './contentBlocks';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { triagePageBlocks } from './pageTriage';
import type { LocalPdf } from '../open/openLocalPdf';
import { openPdfBytes } from '../testing/nodePdf';
import {
  CAPTION,
  chapterPages,
  FOLIO,
  FOOTNOTE,
  referencesPage,
  rotatedPage,
  RUNNING_HEAD,
  scrambledPage,
  shellCommandPage,
  TABLE_CELLS,
  tablePage,
} from '../testing/pageFixtures';
import { buildPdf } from '../testing/pdfFixtures';

/** The analysis from a PDF's text layer to the triage of its pages, over one small book. */

const documentId = deriveDocumentId('page analysis fixture');
const PAGES = { chapter: 0, chapterNext: 1, references: 2, table: 3, scrambled: 4, shell: 5, rotated: 6 };
let pdf: LocalPdf;
let lineBlocks: ContentBlock[];

beforeAll(async () => {
  const pages = [
    ...(await chapterPages()),
    await referencesPage(),
    await tablePage(),
    await scrambledPage(),
    await shellCommandPage(),
    await rotatedPage(),
  ];
  pdf = await openPdfBytes(await buildPdf({ pages }));
  lineBlocks = await extractScopeContentBlocks(pdf.document, documentId, 0, pages.length - 1);
});

afterAll(() => pdf.close());

const onPage = (blocks: ContentBlock[], pageIndex: number) => blocks.filter((b) => b.pageIndex === pageIndex);
const paragraphsOf = (...pageIndexes: number[]) =>
  groupBlocksIntoParagraphs(lineBlocks.filter((b) => pageIndexes.includes(b.pageIndex)));
const kindOf = (text: string) => lineBlocks.find((b) => b.text === text)?.kind;

describe('line blocks', () => {
  test('every block is a valid, derived, numbered line of its page', () => {
    for (const block of lineBlocks) {
      expect(contentBlockSchema.parse(block)).toEqual(block);
      expect(block.blockId).toBe(deriveBlockId(documentId, block.pageIndex, block.readingOrder, block.text));
    }
    for (const pageIndex of Object.values(PAGES)) {
      expect(onPage(lineBlocks, pageIndex).map((b) => b.readingOrder)).toEqual(
        onPage(lineBlocks, pageIndex).map((_, i) => i),
      );
    }
  });

  test.each([
    ['a spread', (block: ContentBlock) => ({ ...block })],
    ['a structured clone', (block: ContentBlock) => structuredClone(block)],
    ['JSON', (block: ContentBlock) => JSON.parse(JSON.stringify(block)) as ContentBlock],
  ])('a line or paragraph copied by %s before its id is read carries the id, first of its fields', async (_, copy) => {
    const lines = await extractPageContentBlocks(await pdf.document.getPage(PAGES.table + 1), documentId, PAGES.table);
    for (const fresh of [lines, groupBlocksIntoParagraphs(lines)]) {
      const copies = fresh.map(copy);
      expect(copies.map((block) => Object.keys(block)[0])).toEqual(fresh.map(() => 'blockId'));
      expect(copies.map((block) => block.blockId)).toEqual(
        fresh.map((block) => deriveBlockId(documentId, PAGES.table, block.readingOrder, block.text)),
      );
    }
  });

  test.each([
    ['a bare chapter label in body type', 'Chapter 3', 'heading'],
    ['a figure caption', CAPTION, 'caption'],
    ['a small line at the foot of the page', FOOTNOTE, 'footnote'],
    ['a body line', 'or any image has been taken of the chest.', 'paragraph'],
  ])('%s is a %s', (_, text, kind) => expect(kindOf(text)).toBe(kind));

  test('a rotated page keeps its rectangles in the turned page', () => {
    const [first] = onPage(lineBlocks, PAGES.rotated);
    expect(first.text).toBe('Rotated page, first line.');
    expect(first.rect.x).toBeGreaterThan(0.8);
    expect(first.rect.height).toBeGreaterThan(first.rect.width);
  });

  test('one page extracted alone gives the same blocks', async () => {
    const page = await pdf.document.getPage(PAGES.table + 1);
    expect(await extractPageContentBlocks(page, documentId, PAGES.table)).toEqual(onPage(lineBlocks, PAGES.table));
  });
});

describe('paragraphs', () => {
  test('running heads and folios are dropped', () => {
    const texts = paragraphsOf(PAGES.chapter, PAGES.chapterNext).map((b) => b.text);
    expect(lineBlocks.some((b) => b.text === RUNNING_HEAD)).toBe(true);
    expect(texts.some((t) => t.includes(RUNNING_HEAD) || t === FOLIO || t === '42')).toBe(false);
  });

  test('a hyphenated sentence across the page break is one paragraph of the first page', () => {
    const crossing = paragraphsOf(PAGES.chapter, PAGES.chapterNext).find((b) => b.text.includes('treatment'));
    expect(crossing?.pageIndex).toBe(PAGES.chapter);
    expect(crossing?.text).toMatch(/the treatment that the patient needs .* taken of the chest\.$/);
    expect(crossing!.rect.y + crossing!.rect.height).toBeLessThan(0.9);
  });

  test('the footnote and the caption stay blocks of their own', () => {
    const paragraphs = paragraphsOf(PAGES.chapter, PAGES.chapterNext);
    expect(paragraphs.find((b) => b.text === FOOTNOTE)?.kind).toBe('footnote');
    expect(paragraphs.find((b) => b.text === CAPTION)?.kind).toBe('caption');
  });
});

describe('triage', () => {
  const triage = (pageIndex: number) => triagePageBlocks(paragraphsOf(pageIndex));

  test('the chapter page is translated', () => {
    expect(triage(PAGES.chapter).decision).toBe('translate');
  });

  test('the references page is shown in its source language', () => {
    expect(triage(PAGES.references)).toMatchObject({ decision: 'source-only', reason: 'references' });
  });

  test('the table body after its caption is withheld', () => {
    const result = triage(PAGES.table);
    expect(result.decision).toBe('translate');
    const kept = result.blocks.map((b) => b.text).join('\n');
    expect(kept).toContain('Table 2 Baseline characteristics');
    for (const cell of TABLE_CELLS) expect(kept.split('\n')).not.toContain(cell);
    const withheld = paragraphsOf(PAGES.table).filter((b) => result.withheldBlockIds.includes(b.blockId));
    for (const cell of TABLE_CELLS) expect(withheld.map((b) => b.text).join('\n')).toContain(cell);
  });

  test('a scrambled text layer is shown in its source language', () => {
    expect(triage(PAGES.scrambled)).toMatchObject({ decision: 'source-only', reason: 'figure' });
  });

  test('a shell command is withheld', () => {
    const result = triage(PAGES.shell);
    expect(result.decision).toBe('translate');
    const command = paragraphsOf(PAGES.shell).find((b) => b.text === '$ ls -la');
    expect(result.withheldBlockIds).toEqual([command?.blockId]);
  });
});
