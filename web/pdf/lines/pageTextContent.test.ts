import { describe, expect, test } from 'vitest';
import { extractPrintedTocSections } from '../structure/contentsPageSections';
import { pageTextLines } from './pageTextLines';
import { keptTextContents, pageReadAhead, pageTextContent, readPagesInOrder, textReadAhead } from './pageTextContent';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPdf } from '../testing/pdfFixtures';

describe('pageTextContent', () => {
  test('the contents reader and the page analysis extract each page once', async () => {
    const pdf = await openPdfBytes(
      await buildPdf({ pages: [{ texts: [{ text: 'Contents', x: 60, y: 80 }] }, { texts: [{ text: 'Body', x: 60, y: 80 }] }] }),
    );
    try {
      const extractions: number[] = [];
      const { document } = pdf;
      const counted = {
        numPages: document.numPages,
        getPageLabels: () => document.getPageLabels(),
        getPage: async (pageNumber: number) => {
          const page = await document.getPage(pageNumber);
          if (!Object.hasOwn(page, 'counted')) {
            const extract = page.getTextContent.bind(page);
            Object.assign(page, {
              counted: true,
              getTextContent: (...args: Parameters<typeof extract>) => {
                extractions.push(pageNumber);
                return extract(...args);
              },
            });
          }
          return page;
        },
      };
      await extractPrintedTocSections(counted, 'document');
      for (const pageNumber of [1, 2]) await pageTextLines(await counted.getPage(pageNumber));
      expect(extractions).toEqual([1, 2]);
    } finally {
      await pdf.close();
    }
  });

  test('a failed extraction is asked for again; the oldest pages make room for new ones', async () => {
    let calls = 0;
    const flaky = {
      getTextContent: async () => {
        calls += 1;
        if (calls === 1) throw new Error('worker gone');
        return { items: [] };
      },
    };
    await expect(pageTextContent(flaky)).rejects.toThrow('worker gone');
    await expect(pageTextContent(flaky)).resolves.toEqual({ items: [] });
    const pages = Array.from({ length: keptTextContents + 1 }, () => ({ getTextContent: async () => ({ items: [] }) }));
    for (const page of pages) await pageTextContent(page);
    const first = pages[0];
    let again = 0;
    first.getTextContent = async () => {
      again += 1;
      return { items: [] };
    };
    await pageTextContent(first);
    expect(again).toBe(1);
  });
});

describe('readPagesInOrder', () => {
  test('opens pages further ahead than it asks their text, so their text can be asked for at once, and nothing past the range', async () => {
    const events: string[] = [];
    const document = {
      getPage: async (pageNumber: number) => {
        events.push(`open ${pageNumber - 1}`);
        return {
          getTextContent: async () => {
            events.push(`text ${pageNumber - 1}`);
            return { items: [] };
          },
        };
      },
    };
    const highest = (seen: readonly string[], step: string) =>
      Math.max(...seen.filter((event) => event.startsWith(`${step} `)).map((event) => Number(event.split(' ')[1])));
    const last = 12;
    await readPagesInOrder(document, 0, last, (_, pageIndex) => {
      events.push(`read ${pageIndex}`);
      const before = events.slice(0, -1);
      expect(highest(before, 'text'), `text asked before page ${pageIndex}`).toBe(Math.min(last, pageIndex + textReadAhead));
      expect(highest(before, 'open'), `pages open before page ${pageIndex}`).toBe(Math.min(last, pageIndex + pageReadAhead));
    });
    expect(events.filter((event) => event.startsWith('read '))).toHaveLength(last + 1);
  });
});
