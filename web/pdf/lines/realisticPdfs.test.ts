import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { deriveDocumentId, type ContentBlock } from '../../store';
import { extractScopeContentBlocks } from './contentBlocks';
import type { LocalPdf } from '../open/openLocalPdf';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { triagePageBlocks } from './pageTriage';
import { resolvePdfTitle } from '../open/pdfTitle';
import { openPdfBytes } from '../testing/nodePdf';

/** The committed PDFs typeset by chromium (tools/pdf-fixtures/make-realistic-pdfs.mjs). */

const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`../testing/fixtures/${name}`, import.meta.url)));

interface Opened {
  pdf: LocalPdf;
  blocks: ContentBlock[];
}

async function analyse(name: string): Promise<Opened> {
  const pdf = await openPdfBytes(fixture(name));
  const blocks = await extractScopeContentBlocks(pdf.document, deriveDocumentId(name), 0, pdf.document.numPages - 1);
  return { pdf, blocks };
}

const paragraphsOfPage = ({ blocks }: Opened, pageIndex: number) =>
  groupBlocksIntoParagraphs(blocks.filter((b) => b.pageIndex === pageIndex || b.pageIndex === pageIndex + 1)).filter(
    (b) => b.pageIndex === pageIndex,
  );

describe('the typeset book', () => {
  let book: Opened;
  beforeAll(async () => {
    book = await analyse('realistic-book.pdf');
  });
  afterAll(() => book.pdf.close());

  test('has its title, outline and six pages', async () => {
    expect(book.pdf.document.numPages).toBe(6);
    expect(await resolvePdfTitle(book.pdf.document, 'book.pdf')).toBe('Foundations of Cardiology');
    const outline = await book.pdf.document.getOutline();
    const titles = outline.flatMap((item) => [item.title, ...item.items.map((sub) => sub.title)]);
    expect(titles).toEqual(expect.arrayContaining(['1 The Heart at Work', '1.1 Pressure and Volume', '2 Rhythm']));
  });

  test('finds the caption and the footnote', () => {
    const kind = (start: string) => book.blocks.find((b) => b.text.startsWith(start))?.kind;
    expect(kind('Figure 1.1 The four chambers')).toBe('caption');
    expect(kind('Table 1.1 Typical values')).toBe('caption');
    expect(kind('1 The sinoatrial node')).toBe('footnote');
  });

  test('joins the hyphenated sentence across the page break and drops the running heads', () => {
    const paragraphs = paragraphsOfPage(book, 2);
    const crossing = paragraphs.find((b) => b.text.includes('further treatment or test that the patient may need.'));
    expect(crossing?.pageIndex).toBe(2);
    expect(paragraphs.some((b) => b.text.includes('THE HEART AT WORK'))).toBe(false);
  });

  test('translates the chapter pages and holds back the table body', () => {
    expect(triagePageBlocks(paragraphsOfPage(book, 2)).decision).toBe('translate');
    const tablePage = triagePageBlocks(paragraphsOfPage(book, 3));
    expect(tablePage.decision).toBe('translate');
    expect(tablePage.blocks.map((b) => b.text)).not.toContain('4.9 L/min');
    expect(tablePage.blocks.map((b) => b.text)).toContain('Table 1.1 Typical values at rest in healthy adults');
  });

  test('shows the bibliography in its source language', () => {
    expect(triagePageBlocks(paragraphsOfPage(book, 5))).toMatchObject({ decision: 'source-only', reason: 'references' });
  });
});

describe('the CJK page', () => {
  let page: Opened;
  beforeAll(async () => {
    page = await analyse('cjk-page.pdf');
  });
  afterAll(() => page.pdf.close());

  test('has its Chinese title and lines without spaces between characters', async () => {
    expect(await resolvePdfTitle(page.pdf.document, 'page.pdf')).toBe('心臟的構造');
    const body = page.blocks.filter((b) => b.text.startsWith('心臟是一個'));
    expect(body).toHaveLength(1);
    expect(body[0].text).not.toMatch(/\p{Script=Han}\s\p{Script=Han}/u);
  });

  test('joins its paragraph lines without spaces and is translated', () => {
    const paragraphs = paragraphsOfPage(page, 0);
    expect(paragraphs.find((b) => b.text.startsWith('心臟是一個'))?.text).toContain('每分鐘跳動');
    expect(triagePageBlocks(paragraphs).decision).toBe('translate');
  });
});
