import { describe, expect, it } from 'vitest';
import { blockLabel, locatorKey, type ReadableBlock, type ReadableLocator } from './readableDocument';

const block = (locator: ReadableLocator, readingOrder = 4) => ({ blockId: 'b', kind: 'paragraph', text: 't', readingOrder, locator }) as ReadableBlock;

describe('readable documents', () => {
  it.each<[ReadableLocator, string]>([
    [{ kind: 'subtitle-cue', cueId: 'c', startMs: 83_005, endMs: 85_420 }, '1:23\u20131:25'],
    [{ kind: 'subtitle-cue', cueId: 'c', startMs: 3_725_000, endMs: 3_726_000 }, '62:05\u201362:06'],
    [{ kind: 'epub-spine', spineHref: 'a.xhtml', blockIndex: 2 }, '書內第 3 段'],
    [{ kind: 'text-range', sectionId: 's', start: 0, end: 1 }, '第 5 段'],
  ])('labels %j as %s', (locator, label) => {
    expect(blockLabel(block(locator))).toBe(label);
  });

  it('keys locators by kind and values, and anything else as unknown', () => {
    expect(locatorKey({ kind: 'epub-spine', spineHref: 'a.xhtml', blockIndex: 2 })).toBe('epub:a.xhtml:2');
    expect([locatorKey(null), locatorKey({ kind: 'page' }), locatorKey('x')]).toEqual(['unknown', 'unknown', 'unknown']);
  });

});
