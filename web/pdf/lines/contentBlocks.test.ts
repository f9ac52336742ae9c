import { expect, test } from 'vitest';
import { deriveDocumentId } from '../../store';
import { extractScopeContentBlocks, type TextDocument } from './contentBlocks';
import type { TextPage } from './pageTextLines';

test('a range of pages is read one page after the other', async () => {
  const events: string[] = [];
  const page = (number: number): TextPage => ({
    getViewport: () => ({ width: 600, height: 800, convertToViewportPoint: (x, y) => [x, 800 - y] }),
    getTextContent: async () => {
      events.push(`text ${number}`);
      return { items: [{ str: `Line on page ${number}`, transform: [10, 0, 0, 10, 50, 700], width: 90, height: 10 }] };
    },
  });
  const document: TextDocument = {
    getPage: async (number) => {
      events.push(`load ${number}`);
      await new Promise((resolve) => setTimeout(resolve, 1));
      return page(number);
    },
  };
  const blocks = await extractScopeContentBlocks(document, deriveDocumentId('scope'), 2, 4);
  expect(events).toEqual(['load 3', 'text 3', 'load 4', 'text 4', 'load 5', 'text 5']);
  expect(blocks.map((b) => [b.pageIndex, b.readingOrder, b.text])).toEqual([
    [2, 0, 'Line on page 3'],
    [3, 0, 'Line on page 4'],
    [4, 0, 'Line on page 5'],
  ]);
});
