import { describe, expect, test } from 'vitest';
import { pageTextLines, readingFrame, type QuarterTurns } from './pageTextLines';
import { openPdfBytes } from './testing/nodePdf';
import { cjkPage, rotatedMarginPage, rotatedPage, twoColumnPage } from './testing/pageFixtures';
import { buildPdf, type PageSpec } from './testing/pdfFixtures';

async function linesOf(page: PageSpec) {
  const pdf = await openPdfBytes(await buildPdf({ pages: [page] }));
  try {
    return await pageTextLines(await pdf.document.getPage(1));
  } finally {
    await pdf.close();
  }
}

describe('readingFrame', () => {
  test.each([0, 1, 2, 3] as QuarterTurns[])('%d quarter turns map there and back', (turns) => {
    const frame = readingFrame(turns, 600, 800);
    const [x, y] = frame.toReading(120, 50);
    expect(frame.toPage(x, y)).toEqual([120, 50]);
    expect([frame.width, frame.height]).toEqual(turns % 2 === 0 ? [600, 800] : [800, 600]);
  });
});

describe('pageTextLines', () => {
  test('a page without text, or with blank text only, has no lines', async () => {
    expect(await linesOf({ texts: [] })).toEqual([]);
    expect(await linesOf({ texts: [{ text: '   ', x: 50, y: 100 }] })).toEqual([]);
  });

  test('reads the full-width heading, the columns above the next heading, then the columns below', async () => {
    expect((await linesOf(await twoColumnPage())).map((line) => line.text)).toEqual([
      'Part One: How the Heart Moves Blood Around the Body and Back Again',
      'Left column, line one',
      'Left column, line two',
      'Left column, line three',
      'Right column, line one',
      'Right column, line two',
      'Right column, line three',
      'Part Two: Pressure, Volume and the Regulation of the Heart Rate Today',
      'Lower left, line one',
      'Lower left, line two',
      'Lower right, line one',
      'Lower right, line two',
    ]);
  });

  test('text along the margin comes after the page’s normal text, upright in its own frame', async () => {
    const lines = await linesOf(await rotatedMarginPage());
    expect(lines.map((line) => line.text)).toEqual([
      'First line of the body text.',
      'Second line of the body text.',
      'Downloaded from the archive',
    ]);
    const margin = lines[2];
    expect(margin.framePageHeight).toBe(595);
    expect(margin.reading.right - margin.reading.left).toBeGreaterThan(margin.reading.bottom - margin.reading.top);
    expect(margin.page.bottom - margin.page.top).toBeGreaterThan(margin.page.right - margin.page.left);
    expect(margin.page.left).toBeLessThan(40);
  });

  test('a rotated page reads upright, with page boxes in the turned page', async () => {
    const lines = await linesOf(await rotatedPage());
    expect(lines.map((line) => line.text)).toEqual(['Rotated page, first line.', 'Rotated page, second line.']);
    const [first, second] = lines;
    expect(first.framePageHeight).toBe(842);
    expect(first.reading.top).toBeLessThan(second.reading.top);
    // Turned a quarter clockwise, the top of the text sits at the right of the page.
    expect(first.page.left).toBeGreaterThan(second.page.left);
    expect(first.page.left).toBeGreaterThan(700);
  });

  test('no space between two CJK fragments; a space between Latin ones', async () => {
    expect((await linesOf(cjkPage())).map((line) => line.text)).toEqual(['心臟有四個腔室。', 'Latin words']);
  });
});
