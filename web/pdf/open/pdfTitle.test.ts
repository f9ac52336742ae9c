import { describe, expect, test } from 'vitest';
import { cleanMetadataTitle, readablePdfFileName, resolvePdfTitle } from './pdfTitle';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPdf } from '../testing/pdfFixtures';

describe('readablePdfFileName', () => {
  test.each([
    ['my_book_9781234567890.pdf', 'My Book'],
    ['principles-of-the-law_2nd_ed_2019_9781234567890.pdf', 'Principles of the Law'],
    ['Clinical_Handbook.pdf', 'Clinical Handbook'],
    ['notes.PDF', 'Notes'],
    ['.pdf', '.pdf'],
    ['www.example.com_the-art-of-war.pdf', 'The Art of War'],
    ['the%20art%20of%20war.pdf', 'The Art of War'],
    ['broken%E0%A4%A.pdf', 'broken%E0%A4%A'],
    ['an_introduction_to_cells_5e_978-1-23456-789-0.pdf', 'An Introduction to Cells'],
    ['nbsp-guide-nbsp-2021-123456789.pdf', 'Guide'],
    ['9781234567890.pdf', '9781234567890'],
  ])('%s → %s', (name, title) => expect(readablePdfFileName(name)).toBe(title));
});

describe('cleanMetadataTitle', () => {
  test.each([
    ['  “The\tBook\u0000of  Things”  ', 'The Book of Things'],
    ['Untitled', undefined],
    ['MICROSOFT WORD', undefined],
    ['chapter01.indd', undefined],
    ['thesis.TEX', undefined],
    ['urn:isbn:123', undefined],
    ['bok%3A123', undefined],
    ['""', undefined],
    [42, undefined],
    ['my_great_book', 'My Great Book'],
    ['Bookkeeping Basics', 'Bookkeeping Basics'],
  ])('%j → %j', (value, title) => expect(cleanMetadataTitle(value)).toBe(title));

  test.each([
    ['quote marks around a letter', `${'"'.repeat(100_000)}x${'"'.repeat(100_000)}y`],
    ['an underscored run of digits', `_${'1 '.repeat(100_000)}x`],
  ])('a hostile value of %s is no title and does not stall', (_, value) => {
    expect(cleanMetadataTitle(value)).toBeUndefined();
  });
});

describe('resolvePdfTitle', () => {
  const titleOf = async (spec: { title?: string; xmpTitle?: string }) => {
    const pdf = await openPdfBytes(await buildPdf({ pages: [{ texts: [] }], ...spec }));
    try {
      return await resolvePdfTitle(pdf.document, 'file_name_title.pdf');
    } finally {
      await pdf.close();
    }
  };

  test.each([
    ['the information title', { title: 'Information Title', xmpTitle: 'XMP Title' }, 'Information Title'],
    ['the XMP title after Untitled', { title: 'untitled', xmpTitle: 'XMP Title' }, 'XMP Title'],
    ['the file name after a production file', { title: 'book.indd' }, 'File Name Title'],
    ['markup in the title as plain text', { title: '<img src=x onerror=alert(1)>' }, '<img src=x onerror=alert(1)>'],
  ])('%s', async (_, spec, title) => expect(await titleOf(spec)).toBe(title));

  test('a megabyte-long information title falls through to the XMP title', async () => {
    const document = {
      getMetadata: async () => ({
        info: { Title: `_${'1 '.repeat(500_000)}x` },
        metadata: { get: (name: string) => (name === 'dc:title' ? 'XMP Title' : null) },
      }),
    };
    expect(await resolvePdfTitle(document, 'book.pdf')).toBe('XMP Title');
  });

  test('a failure to read the metadata gives the file name', async () => {
    const document = { getMetadata: () => Promise.reject(new Error('broken')) };
    expect(await resolvePdfTitle(document, 'my_book_9781234567890.pdf')).toBe('My Book');
  });
});
