import { describe, expect, test, vi } from 'vitest';
import { hashBlob, hashText, hashToUuid } from './hashes';
import { deriveBlockId, deriveDocumentId, deriveDocumentIdOfText, deriveLearningUnitId } from './identifiers';
import { uuid } from './valueKinds';
import { sha256Hex } from '../testing/testFixtures';

/** The derived-id rule written out with node:crypto alone. */
function expectedUuid(text: string): string {
  const bytes = Buffer.from(sha256Hex(text).slice(0, 32), 'hex');
  bytes[6] = (bytes[6] & 0x0f) | 0x80;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = bytes.toString('hex');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const documentId = '5b6a4999-712b-8d84-82d9-b96ad6eb9352';

describe('hashText', () => {
  test.each([
    ['the empty text', ''],
    ['ASCII', 'abc'],
    ['CJK and emoji', '腎元過濾血液 🫘'],
    ['a text of several 64-byte blocks', 'reader:block:'.repeat(40)],
    ['a CJK text at the longest kept length', '腎'.repeat(4096)],
    ['a text past the longest kept length', '腎元🫘'.repeat(2000)],
    ['a short text after the long ones', 'abc'],
  ])('%s matches node:crypto over UTF-8', (_, text) => {
    expect(hashText(text)).toBe(sha256Hex(Buffer.from(text, 'utf8')));
  });

  test('the empty text gives the standard digest of empty input', () => {
    expect(hashText('')).toBe('e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855');
  });

  test('a lone surrogate is hashed as U+FFFD', () => {
    expect(hashText('a\uD800b')).toBe(hashText('a\uFFFDb'));
  });
});

describe('derived ids', () => {
  const contentHash = sha256Hex('a pdf');

  test.each([
    ['document id', () => deriveDocumentId(contentHash), `reader:document:${contentHash}`],
    ['document id of an ASCII text', () => deriveDocumentIdOfText('quillmere:epub:a'), `reader:document:${sha256Hex('quillmere:epub:a')}`],
    ['document id of a CJK text', () => deriveDocumentIdOfText('腎元 🫘'), `reader:document:${sha256Hex('腎元 🫘')}`],
    ['document id of a text past the longest kept length', () => deriveDocumentIdOfText('腎元🫘'.repeat(2000)), `reader:document:${sha256Hex('腎元🫘'.repeat(2000))}`],
    ['document id of a text with a lone surrogate', () => deriveDocumentIdOfText('a\uD800b'), `reader:document:${sha256Hex('a\uFFFDb')}`],
    ['document id of a short text after a long one', () => deriveDocumentIdOfText('b'), `reader:document:${sha256Hex('b')}`],
    ['block id', () => deriveBlockId(documentId, 12, 3, ' Alpha  beta '), `reader:block:${documentId}:12:3: Alpha  beta `],
    [
      'learning-unit id',
      () => deriveLearningUnitId(documentId, ['b1', 'b2', 'b3']),
      `reader:unit:${documentId}:b1,b2,b3`,
    ],
  ])('%s', (_, derive, source) => {
    expect(derive()).toBe(expectedUuid(source));
  });

  test('changing one character of a block text changes its id', () => {
    expect(deriveBlockId(documentId, 0, 0, 'Alpha')).not.toBe(deriveBlockId(documentId, 0, 0, 'Alphb'));
  });

  test.each(Array.from({ length: 16 }, (_, n) => sha256Hex(`digest ${n}`)))(
    'hashToUuid(%s) has version 8 and the RFC variant',
    (digest) => {
      const id = hashToUuid(digest);
      expect(id[14]).toBe('8');
      expect('89ab').toContain(id[19]);
      expect(uuid().safeParse(id).success).toBe(true);
    },
  );

  test('hashToUuid refuses text that is no digest', () => {
    expect(() => hashToUuid('not a digest')).toThrow(RangeError);
  });
});

describe('hashBlob', () => {
  const mebibyte = 1_048_576;
  const bytes = new Uint8Array(2.5 * mebibyte).map((_, index) => (index * 31 + 7) & 0xff);

  test('a 2.5 MiB blob is read in three slices and matches the one-shot digest', async () => {
    const blob = new Blob([bytes]);
    const slice = vi.spyOn(blob, 'slice');
    expect(await hashBlob(blob)).toBe(sha256Hex(bytes));
    expect(slice.mock.calls).toEqual([
      [0, mebibyte],
      [mebibyte, 2 * mebibyte],
      [2 * mebibyte, 2.5 * mebibyte],
    ]);
  });

  test('cancelling between slices stops with an AbortError', async () => {
    const blob = new Blob([bytes]);
    const controller = new AbortController();
    const original = blob.slice.bind(blob);
    const slice = vi.spyOn(blob, 'slice').mockImplementation((start, end) => {
      controller.abort();
      return original(start, end);
    });
    await expect(hashBlob(blob, { signal: controller.signal })).rejects.toMatchObject({ name: 'AbortError' });
    expect(slice).toHaveBeenCalledTimes(1);
  });

  test('an empty blob reads no slice and gives the digest of empty input', async () => {
    const blob = new Blob([]);
    const slice = vi.spyOn(blob, 'slice');
    expect(await hashBlob(blob)).toBe(sha256Hex(''));
    expect(slice).not.toHaveBeenCalled();
  });

  test('a small chunk size gives the same digest', async () => {
    const small = bytes.subarray(0, 10_000);
    expect(await hashBlob(new Blob([small]), { chunkSize: 999 })).toBe(sha256Hex(small));
  });
});

describe('block ids', () => {
  const otherDocumentId = '0b6d2c1e-5b1f-8a3c-9d2e-1f0a2b3c4d5e';

  // In this order: the rows change the document, the counts and the text's length from one id to the next.
  test.each<[string, string, number, number, string]>([
    ['the empty text', documentId, 0, 0, ''],
    ['ASCII with spaces', documentId, 12, 3, ' Alpha  beta '],
    ['CJK and a character outside the BMP', documentId, 9, 10, '腎元過濾血液 🫘'],
    ['another document', otherDocumentId, 9, 10, '腎元過濾血液 🫘'],
    ['the first document again', documentId, 1, 1, 'x'],
    ['a text beginning with a lone low surrogate', documentId, 2, 0, '\uDC00a'],
    ['a text ending with a lone high surrogate', documentId, 2, 1, 'a\uD800'],
    ['a document name ending with a lone high surrogate', `${documentId}\uD800`, 2, 1, '\uDC00'],
    ['a document name too long to keep', 'd'.repeat(300), 4, 5, 'text'],
    ['a CJK text at the longest kept length', documentId, 7, 8, '腎'.repeat(4096)],
    ['a text past the longest kept length', documentId, 7, 9, '腎元🫘'.repeat(2000)],
    ['the largest count written by digits', documentId, 2147483647, 2147483647, 'a'],
    ['counts past it', documentId, 2147483648, 2 ** 53, 'a'],
    ['negative and fractional counts', documentId, -1, 1.5, 'a'],
    ['negative zero', documentId, -0, 0, 'a'],
    ['a short text after the others', documentId, 0, 1, 'abc'],
  ])('%s', (_, document, pageIndex, readingOrder, text) => {
    expect(deriveBlockId(document, pageIndex, readingOrder, text)).toBe(
      expectedUuid(`reader:block:${document}:${pageIndex}:${readingOrder}:${text}`),
    );
  });
});
