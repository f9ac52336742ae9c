import { describe, expect, test } from 'vitest';
import { RecentlyUsed } from './recentlyUsed';

type Step = ['set', string] | ['get', string] | ['delete', string] | ['clear'];

/** Runs the steps on a cache of three, each value being its key, and lists the keys it keeps. */
function kept(steps: readonly Step[]): string[] {
  const cache = new RecentlyUsed<string, string>(3);
  for (const [action, key] of steps) {
    if (action === 'set') cache.set(key, key);
    else if (action === 'get') cache.get(key);
    else if (action === 'delete') cache.delete(key);
    else cache.clear();
  }
  return ['a', 'b', 'c', 'd', 'e'].filter((key) => cache.has(key));
}

describe('RecentlyUsed', () => {
  test.each<{ name: string; steps: Step[]; keeps: string[] }>([
    { name: 'a new entry pushes out the oldest', steps: [['set', 'a'], ['set', 'b'], ['set', 'c'], ['set', 'd']], keeps: ['b', 'c', 'd'] },
    { name: 'a read entry is the newest', steps: [['set', 'a'], ['set', 'b'], ['set', 'c'], ['get', 'a'], ['set', 'd']], keeps: ['a', 'c', 'd'] },
    { name: 'an entry set again is the newest', steps: [['set', 'a'], ['set', 'b'], ['set', 'c'], ['set', 'a'], ['set', 'd']], keeps: ['a', 'c', 'd'] },
    { name: 'a deleted entry frees its place', steps: [['set', 'a'], ['set', 'b'], ['set', 'c'], ['delete', 'b'], ['set', 'd']], keeps: ['a', 'c', 'd'] },
    { name: 'an emptied cache fills again', steps: [['set', 'a'], ['set', 'b'], ['clear'], ['set', 'c'], ['set', 'd'], ['set', 'e']], keeps: ['c', 'd', 'e'] },
  ])('$name', ({ steps, keeps }) => {
    expect(kept(steps)).toEqual(keeps);
  });

  test('a value is read without changing the order of use by peek, and a missing key gives nothing', () => {
    const cache = new RecentlyUsed<string, number>(2);
    cache.set('a', 1);
    cache.set('b', 2);
    expect(cache.peek('a')).toBe(1);
    cache.set('c', 3);
    expect([cache.get('a'), cache.get('b'), cache.get('c'), cache.size]).toEqual([undefined, 2, 3, 2]);
    expect(cache.delete('a')).toBe(false);
  });
});
