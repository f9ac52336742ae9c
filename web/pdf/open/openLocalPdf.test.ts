import { readFileSync } from 'node:fs';
import { GlobalWorkerOptions } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { CLOSE_GRACE_MS, FileRangeTransport, NotAPdfError, openLocalPdf } from './openLocalPdf';
import { hasPdfHeader } from './pdfHeader';
import { pdfOpenErrorMessage } from './openErrors';
import { configurePdfWorker, pdfAssetUrls } from './pdfAssets';
import { nodePdfAssets, openPdfBytes } from '../testing/nodePdf';
import { buildPdf, rawPdf } from '../testing/pdfFixtures';
import { expectConsoleMessage } from '../../testing/expectedConsole';

/** pdf.js warns as it repairs a damaged file ("Warning: Indexing all PDF objects"). */
const expectPdfJsWarnings = () => expectConsoleMessage('warn', /^Warning: /);

const encoder = new TextEncoder();
const onePage = () => buildPdf({ pages: [{ texts: [{ text: 'Hello', x: 50, y: 100 }] }] });
const manyPages = () =>
  buildPdf({
    pages: Array.from({ length: 30 }, (_, i) => ({
      texts: Array.from({ length: 50 }, (_, line) => ({
        text: `Page ${i + 1} line ${line + 1} of a longer text that fills the whole width of the page`,
        x: 50,
        y: 60 + line * 14,
      })),
    })),
  });

/** Three pages, the middle one with a content stream much longer than a 1 KiB range. */
const longMiddlePage = () =>
  buildPdf({
    pages: [1, 400, 1].map((lines) => ({
      texts: Array.from({ length: lines }, (_, line) => ({ text: `Line ${line} of the page`, x: 50, y: 20 + line * 2, size: 2 })),
    })),
  });

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

/** A file whose reads are counted and, once `hold` is set, wait until the test releases them. */
function controlledFile(bytes: Uint8Array) {
  const reads: Array<[number, number]> = [];
  const held: Array<() => void> = [];
  const state = { hold: false };
  const file = {
    size: bytes.length,
    slice(begin: number, end: number) {
      reads.push([begin, end]);
      return {
        arrayBuffer: () =>
          new Promise<ArrayBuffer>((resolve) => {
            const deliver = () => resolve(bytes.slice(begin, end).buffer);
            if (state.hold) held.push(deliver);
            else deliver();
          }),
      };
    },
  } as unknown as Blob;
  return { file, reads, held, state };
}

async function openError(bytes: Uint8Array): Promise<unknown> {
  try {
    const pdf = await openPdfBytes(bytes);
    await pdf.close();
  } catch (error) {
    return error;
  }
  return undefined;
}

afterEach(() => vi.restoreAllMocks());

describe('hasPdfHeader', () => {
  test.each([
    ['at offset 0', 0, true],
    ['at offset 1,024', 1024, true],
    ['at offset 1,025', 1025, false],
  ])('"%%PDF-" %s → %s', (_, offset, expected) => {
    const bytes = concat(new Uint8Array(offset).fill(0x20), encoder.encode('%PDF-1.7'));
    expect(hasPdfHeader(bytes)).toBe(expected);
  });

  test.each([[''], ['%PDF'], ['%PD-']])('%j is too short or wrong', (text) => {
    expect(hasPdfHeader(encoder.encode(text))).toBe(false);
  });
});

describe('openLocalPdf', () => {
  test.each([
    ['at byte 1,024 opens', 1024, undefined],
    ['at byte 1,025 is not a PDF', 1025, '請選擇 PDF 檔'],
  ])('the header %s', async (_, offset, message) => {
    expectPdfJsWarnings();
    const bytes = concat(new Uint8Array(offset).fill(0x20), await onePage());
    const error = await openError(bytes);
    expect(error === undefined ? undefined : pdfOpenErrorMessage(error)).toBe(message);
  });

  test('a file of fewer than five bytes fails before pdf.js is involved', async () => {
    const error = await openError(encoder.encode('%PDF'));
    expect(error).toBeInstanceOf(NotAPdfError);
    expect(error).toMatchObject({ name: 'NotAPdfError', message: 'The selected file is not a PDF' });
  });

  test.each([
    ['a password-protected file', () => new Uint8Array(readFileSync(new URL('../testing/fixtures/password-protected.pdf', import.meta.url))), '這本書有密碼保護，目前還無法開啟'],
    ['garbage after the header', () => encoder.encode(`%PDF-1.7\n${'garbage '.repeat(200)}`), '這個檔案無法讀取'],
    ['a truncated file', async () => (await manyPages()).slice(0, 2000), '這個檔案無法讀取'],
  ])('%s ends in its message', async (_, make, message) => {
    expectPdfJsWarnings();
    expect(pdfOpenErrorMessage(await openError(await make()))).toBe(message);
  });

  test.each([
    ['a page tree that contains itself', '<< /Type /Pages /Kids [2 0 R] /Count 1 >>', '這本書暫時打不開'],
    ['a page count of a billion', '<< /Type /Pages /Kids [3 0 R] /Count 1000000000 >>', 'no text'],
  ])('%s opens with one page and no hang; reading it ends in: %s', async (_, pages, outcome) => {
    expectPdfJsWarnings();
    const pdf = await openPdfBytes(
      rawPdf([
        '<< /Type /Catalog /Pages 2 0 R >>',
        pages,
        '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>',
      ]),
    );
    try {
      expect(pdf.document.numPages).toBe(1);
      const result = await pdf.document.getPage(1).then(
        async (page) => ((await page.getTextContent()).items.length === 0 ? 'no text' : 'text'),
        (error: unknown) => pdfOpenErrorMessage(error),
      );
      expect(result).toBe(outcome);
    } finally {
      await pdf.close();
    }
  });

  test('a failed opening releases the document it started', async () => {
    expectPdfJsWarnings();
    const aborted = vi.spyOn(FileRangeTransport.prototype, 'abort');
    const error = await openError(encoder.encode(`%PDF-1.7\n${'garbage '.repeat(200)}`));
    expect(error).toMatchObject({ name: 'InvalidPDFException' });
    expect(aborted).toHaveBeenCalled();
  });

  test('a file smaller than the chunk size is read once', async () => {
    const { file, reads } = controlledFile(await manyPages());
    const pdf = await openLocalPdf({ file, ...nodePdfAssets });
    const page = await pdf.document.getPage(30);
    await page.getTextContent();
    await pdf.close();
    expect(reads).toEqual([[0, file.size]]);
  });

  test('a larger file is read in the ranges pdf.js asks for, never whole', async () => {
    const bytes = await manyPages();
    const { file, reads } = controlledFile(bytes);
    const pdf = await openLocalPdf({ file, rangeChunkSize: 1024, ...nodePdfAssets });
    expect(pdf.document.numPages).toBe(30);
    const content = await (await pdf.document.getPage(30)).getTextContent();
    expect(content.items.some((item) => 'str' in item && item.str.startsWith('Page 30 line 1 of'))).toBe(true);
    await pdf.close();
    expect(reads[0]).toEqual([0, 1024]);
    expect(reads.length).toBeGreaterThan(1);
    expect(reads.every(([begin, end]) => end - begin < bytes.length)).toBe(true);
  });

  test('closing while range reads are pending delivers none of them', async () => {
    const { file, held, state, reads } = controlledFile(await longMiddlePage());
    const delivered = vi.spyOn(FileRangeTransport.prototype, 'onDataRange');
    const pdf = await openLocalPdf({ file, rangeChunkSize: 1024, ...nodePdfAssets });
    state.hold = true;
    void pdf.document
      .getPage(2)
      .then((page) => page.getTextContent())
      .catch(() => undefined);
    await vi.waitFor(() => expect(held.length).toBeGreaterThan(0));
    const deliveredBeforeClose = delivered.mock.calls.length;
    const readsBeforeClose = reads.length;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const closed = pdf.close();
      held.forEach((release) => release());
      // pdf.js never finishes the task that waited for the dropped range; closing still ends.
      await vi.advanceTimersByTimeAsync(CLOSE_GRACE_MS);
      await closed;
    } finally {
      vi.useRealTimers();
    }
    expect(delivered.mock.calls.length).toBe(deliveredBeforeClose);
    expect(reads.length).toBe(readsBeforeClose);
  });

  test('an aborted transport reads nothing', () => {
    const { file, reads } = controlledFile(new Uint8Array(10));
    const transport = new FileRangeTransport(file, new Uint8Array(0));
    transport.abort();
    transport.requestDataRange(0, 5);
    expect(reads).toEqual([]);
  });

  test('a read failure destroys the loading task instead of leaving it waiting', async () => {
    const bytes = await manyPages();
    let calls = 0;
    const file = {
      size: bytes.length,
      slice: (begin: number, end: number) => ({
        arrayBuffer: () =>
          (calls += 1) === 1 ? Promise.resolve(bytes.slice(begin, end).buffer) : Promise.reject(new Error('gone')),
      }),
    } as unknown as Blob;
    const error = await openLocalPdf({ file, rangeChunkSize: 1024, ...nodePdfAssets }).catch((e: unknown) => e);
    expect(pdfOpenErrorMessage(error)).toBe('這本書暫時打不開');
  });
});

describe('pdfOpenErrorMessage', () => {
  const named = (name: string) => Object.assign(new Error('x'), { name });
  test.each([
    [named('NotAPdfError'), '請選擇 PDF 檔'],
    [named('PasswordException'), '這本書有密碼保護，目前還無法開啟'],
    [named('InvalidPDFException'), '這個檔案無法讀取'],
    [new TypeError('boom'), '這本書暫時打不開'],
    [{ name: 'PasswordException' }, '這本書暫時打不開'],
    ['PasswordException', '這本書暫時打不開'],
    [named('toString'), '這本書暫時打不開'],
  ])('%o → %s', (error, message) => expect(pdfOpenErrorMessage(error)).toBe(message));
});

describe('pdf.js assets', () => {
  test.each([
    ['http://127.0.0.1:7323/reader/book?x=1#p', 'http://127.0.0.1:7323/pdfjs/'],
    ['quillmere://localhost/index.html', 'quillmere://localhost/pdfjs/'],
  ])('directories under %s', (base, root) => {
    expect(pdfAssetUrls.wasmUrl(base)).toBe(`${root}wasm/`);
    expect(pdfAssetUrls.cMapUrl(base)).toBe(`${root}cmaps/`);
    expect(pdfAssetUrls.standardFontDataUrl(base)).toBe(`${root}standard_fonts/`);
  });

  test('configurePdfWorker points pdf.js at the worker entry', () => {
    const previous = GlobalWorkerOptions.workerSrc;
    try {
      configurePdfWorker();
      expect(GlobalWorkerOptions.workerSrc).toMatch(/^\/.*pdf\.worker.*\.mjs$/);
    } finally {
      GlobalWorkerOptions.workerSrc = previous;
    }
  });
});
