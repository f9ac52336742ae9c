import { describe, expect, test } from 'vitest';
import type { ContentBlock } from '../../store';
import { keptPageLineBlocks, pageLineBlocks } from './pageLineBlocks';

const blocksOf = (documentId: string) => [{ blockId: `${documentId}-line`, documentId } as ContentBlock];

describe('pageLineBlocks', () => {
  test.each([
    { readers: 'the same book', second: 'book', reads: 1 },
    { readers: 'another book id', second: 'other', reads: 2 },
  ])('a page read again by $readers is built $reads time(s)', async ({ second, reads }) => {
    const page = {};
    let built = 0;
    const read = (documentId: string) => () => {
      built += 1;
      return Promise.resolve(blocksOf(documentId));
    };
    const first = await pageLineBlocks(page, 'book', 3, read('book'));
    const again = await pageLineBlocks(page, second, 3, read(second));
    expect(built).toBe(reads);
    expect(again[0].documentId).toBe(second);
    if (reads === 1) expect(again).toBe(first);
  });

  test('a failed reading is read again; the oldest pages make room for new ones', async () => {
    const page = {};
    let calls = 0;
    const flaky = () => {
      calls += 1;
      return calls === 1 ? Promise.reject(new Error('worker gone')) : Promise.resolve(blocksOf('book'));
    };
    await expect(pageLineBlocks(page, 'book', 0, flaky)).rejects.toThrow('worker gone');
    await expect(pageLineBlocks(page, 'book', 0, flaky)).resolves.toHaveLength(1);
    for (let index = 1; index <= keptPageLineBlocks; index += 1) {
      await pageLineBlocks({}, 'book', index, () => Promise.resolve(blocksOf('book')));
    }
    await pageLineBlocks(page, 'book', 0, flaky);
    expect(calls).toBe(3);
  });
});
