import { IDBFactory } from 'fake-indexeddb';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LISTING_TEXT, listingPage, twoPageEssay } from '../../web/pdf/testing/assemblyFixtures';
import { openPdfBytes } from '../../web/pdf/testing/nodePdf';
import { buildPaintedPdf, filledRect, imageAt } from '../../web/pdf/testing/paintedPdfs';
import { buildPdf, textBlock, type PageSpec } from '../../web/pdf/testing/pdfFixtures';
import { deriveDocumentId } from '../../web/store';
import { formatRunPage, readRunPage } from './pageReadout';

async function read(pages: PageSpec[], pageIndex: number) {
  const pdf = await openPdfBytes(await buildPdf({ pages }));
  try {
    return await readRunPage(pdf.document, deriveDocumentId(`page readout ${Math.random()}`), pageIndex);
  } finally {
    await pdf.close();
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('readRunPage', () => {
  it("shows where the page before's paragraph runs on over the break, and the folio read nowhere", async () => {
    const reading = await read(await twoPageEssay(), 1);
    expect(reading.pageBeforeEnds).toMatch(/Am I allowed to cut it down, or must I ask the owner first and wait for the answer to come\?$/);
    expect(reading.paragraphs[0].text).toMatch(/^The law has no answer/);
    expect(reading.unreadLines).toEqual(['2']);
    expect(reading.rawText).toMatch(/^lowed to cut it down/);
  });

  it('shows a listing that runs on over the break as the end of the page before, its lines read', async () => {
    const code = (lines: readonly string[], y: number) =>
      textBlock(lines, { x: 72, y, size: 9, leading: 11 }).map((line) => ({ ...line, monospace: true }));
    const prose = (lines: readonly string[], y: number) => textBlock(lines, { x: 72, y });
    const pages: PageSpec[] = [
      { texts: [...prose(['The entry for the article is written as follows, with its fields:'], 640), ...code(['@article{key,', '  author = {Surname, Name},'], 680)] },
      {
        texts: [
          ...code(['  title = {Title},', '  year = {1916},', '}'], 60),
          ...prose(['The bibliography is then made from the entries of this file.'], 120),
        ],
      },
    ];
    const reading = await read(pages, 1);
    expect(reading.pageBeforeEnds).toMatch(/year = \{1916\},\n\}$/);
    expect(reading.unreadLines).toEqual([]);
  });

  it("shows the page before's last paragraph where none runs on, though another holds the page's words", async () => {
    // A summary that repeats the body's sentences holds the words of the page's first lines.
    const repeated = 'The hedge was planted by the first owner of the house.';
    const prose = (lines: readonly string[], y: number) => textBlock(lines, { x: 72, y });
    const pages: PageSpec[] = [
      {
        texts: [
          ...prose(['In short: the garden is older than the house beside it.', repeated, 'Nobody has cut it since then.'], 100),
          ...prose(['The oak tree stands where the hedge ends.'], 200),
        ],
      },
      { texts: [{ text: 'The Roots', x: 72, y: 80, size: 16 }, ...prose([repeated, 'Its roots reach under the path to the gate.'], 110)] },
    ];
    const reading = await read(pages, 1);
    expect(reading.pageBeforeEnds).toBe('The oak tree stands where the hedge ends.');
    expect(reading.paragraphs.map((paragraph) => paragraph.text)).toEqual(['The Roots', `${repeated} Its roots reach under the path to the gate.`]);
  });

  it('counts the half of a word broken at a line end as read inside the joined word', async () => {
    const lines = ['The class teacher handed out a worksheet that she called an Arbeits-', 'blatt.'];
    const reading = await read([{ texts: textBlock(lines, { x: 72, y: 100 }) }], 0);
    expect(reading.paragraphs.map((paragraph) => paragraph.text)).toEqual([
      'The class teacher handed out a worksheet that she called an Arbeitsblatt.',
    ]);
    expect(reading.unreadLines).toEqual([]);
  });

  it('marks the listing that the translation holds back', async () => {
    const reading = await read([await listingPage()], 0);
    expect(reading.triage).toBe('translate');
    expect(reading.paragraphs.filter((paragraph) => paragraph.withheld).map((paragraph) => paragraph.text)).toEqual([LISTING_TEXT]);
    expect(formatRunPage(reading, { width: 60, stacked: true })).toContain('¶2 table · withheld');
  });

  it.each([
    ['a scanned page', [imageAt('Scan', 72, 72, 400, 600)], 'no text layer (the run asks for recognition)'],
    ['a page of drawn boxes', [filledRect(100, 100, 200, 200)], 'no text layer and no image (nothing to read)'],
    ['a blank page', [], 'no text layer and no image (nothing to read)'],
  ])('says %s has no text layer, whether the run would recognise it, and asks no service', async (_, paint, triage) => {
    const fetch = vi.fn(() => Promise.reject(new Error('no service here')));
    vi.stubGlobal('fetch', fetch);
    vi.stubGlobal('indexedDB', new IDBFactory());
    const pdf = await openPdfBytes(await buildPaintedPdf([{ paint, images: { Scan: { width: 8, height: 8 } } }]));
    try {
      const reading = await readRunPage(pdf.document, deriveDocumentId(`page readout ${Math.random()}`), 0);
      expect(reading.triage).toBe(triage);
      expect(reading.paragraphs).toEqual([]);
    } finally {
      await pdf.close();
    }
    expect(fetch).not.toHaveBeenCalled();
  });
});
