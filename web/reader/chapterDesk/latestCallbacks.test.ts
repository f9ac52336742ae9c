import { describe, expect, it, vi } from 'vitest';
import { latestCallbacks } from './latestCallbacks';

type Page = { onOpen(page: number): void; onCard?: (page: number) => void };

describe('latestCallbacks', () => {
  it('hands on the same functions and object across renders, calling the latest callbacks given', () => {
    const forward = latestCallbacks<Page>();
    const first = vi.fn();
    const second = vi.fn();
    const handed = forward({ onOpen: first });
    const again = forward({ onOpen: second });
    expect(again).toBe(handed);
    again.onOpen(3);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith(3);
  });

  it.each<[string, Page, Page, boolean]>([
    ['a callback given where none was', { onOpen: () => undefined }, { onOpen: () => undefined, onCard: () => undefined }, false],
    ['a callback no longer given', { onOpen: () => undefined, onCard: () => undefined }, { onOpen: () => undefined, onCard: undefined }, false],
    ['new functions for the same callbacks', { onOpen: () => undefined, onCard: () => undefined }, { onOpen: () => undefined, onCard: () => undefined }, true],
  ])('%s: the object is the same only when the same callbacks are given', (_, before, after, same) => {
    const forward = latestCallbacks<Page>();
    const handed = forward(before);
    const next = forward(after);
    expect(next === handed).toBe(same);
    expect(next.onCard === undefined).toBe(after.onCard === undefined);
  });
});
