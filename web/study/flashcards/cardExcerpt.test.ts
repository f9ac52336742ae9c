import { describe, expect, it } from 'vitest';
import { cardExcerptLimit, cardSourceExcerpt } from './cardExcerpt';

const a = (count: number) => 'a'.repeat(count);

describe('cardSourceExcerpt', () => {
  it.each([
    ['a short excerpt stays as it is', 'Attention is selective.', 'Attention is selective.'],
    ['an excerpt one short of the limit stays', a(cardExcerptLimit - 1), a(cardExcerptLimit - 1)],
    ['an excerpt that fills the limit exactly was not cut: no ellipsis', a(cardExcerptLimit), a(cardExcerptLimit)],
    ['a longer passage is cut and ends with an ellipsis, within the limit', `${a(cardExcerptLimit - 10)}evaluation of`, `${a(cardExcerptLimit - 10)}evaluatio…`],
    ['a pair across the cut is left out whole', `${a(cardExcerptLimit - 2)}𝑥𝑦`, `${a(cardExcerptLimit - 2)}…`],
  ])('%s', (_, passage, expected) => {
    const excerpt = cardSourceExcerpt(passage);
    expect(excerpt).toBe(expected);
    expect(excerpt.length).toBeLessThanOrEqual(cardExcerptLimit);
  });
});
