import { describe, expect, it, vi } from 'vitest';
import { cachedTextContent } from './textContentCache';

describe('cachedTextContent', () => {
  it('keeps six pages per document; a seventh evicts the least recently used', async () => {
    const document = {};
    const load = vi.fn(async () => ({ items: [] }));
    for (let page = 0; page < 6; page += 1) await cachedTextContent(document, page, load);
    await cachedTextContent(document, 0, load);
    await cachedTextContent(document, 6, load);
    expect(load).toHaveBeenCalledTimes(7);
    await cachedTextContent(document, 0, load);
    expect(load).toHaveBeenCalledTimes(7);
    await cachedTextContent(document, 1, load);
    expect(load).toHaveBeenCalledTimes(8);
    await cachedTextContent({}, 0, load);
    expect(load).toHaveBeenCalledTimes(9);
  });

  it('does not keep a failed request', async () => {
    const document = {};
    const load = vi.fn().mockRejectedValueOnce(new Error('worker gone')).mockResolvedValueOnce({ items: ['a'] });
    await expect(cachedTextContent(document, 3, load)).rejects.toThrow('worker gone');
    await expect(cachedTextContent(document, 3, load)).resolves.toEqual({ items: ['a'] });
  });
});
