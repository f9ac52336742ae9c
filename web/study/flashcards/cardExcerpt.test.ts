import { describe, expect, it } from 'vitest';
import { cardExcerptLimit, shownCardExcerpt } from './cardExcerpt';

describe('shownCardExcerpt', () => {
  it.each([
    ['a short excerpt stays as it is', 'Attention is selective.', 'Attention is selective.'],
    ['an excerpt one short of the limit stays', 'a'.repeat(cardExcerptLimit - 1), 'a'.repeat(cardExcerptLimit - 1)],
    ['an excerpt cut at the limit ends with an ellipsis', `${'a'.repeat(cardExcerptLimit - 9)}evaluatio`, `${'a'.repeat(cardExcerptLimit - 9)}evaluatio…`],
  ])('%s', (_, excerpt, expected) => {
    expect(shownCardExcerpt(excerpt)).toBe(expected);
  });
});
