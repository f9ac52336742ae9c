import {
  getDocument,
  PDFDataRangeTransport,
  type PDFDocumentLoadingTask,
  type PDFDocumentProxy,
  type PDFWorker,
} from 'pdfjs-dist/legacy/build/pdf.mjs';
import { pdfAssetUrls } from './pdfAssets';
import { hasPdfHeader } from './pdfHeader';

/** Bytes read for the header check; the same value is pdf.js's range chunk size. */
export const DEFAULT_RANGE_CHUNK_SIZE = 262_144;

/**
 * How long closing waits for pdf.js to release a document. pdf.js's teardown waits for the
 * worker's tasks, and a task that was waiting for a range when the transport was aborted
 * never finishes; closing a book must not hang on it.
 */
export const CLOSE_GRACE_MS = 2000;

function releaseWithin(release: Promise<void>, milliseconds: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const grace = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, milliseconds);
  });
  return Promise.race([release.catch(() => undefined), grace]).finally(() => clearTimeout(timer));
}

export class NotAPdfError extends Error {
  override name = 'NotAPdfError';
  constructor() {
    super('The selected file is not a PDF');
  }
}

async function readSlice(file: Blob, begin: number, end: number): Promise<Uint8Array> {
  return new Uint8Array(await file.slice(begin, end).arrayBuffer());
}

/**
 * pdf.js's range transport over a local file: every range pdf.js asks for is read as a slice of
 * the file. Once aborted it reads and delivers nothing more.
 */
export class FileRangeTransport extends PDFDataRangeTransport {
  aborted = false;

  constructor(
    readonly file: Blob,
    initialData: Uint8Array,
    private readonly onReadError: (error: unknown) => void = () => {},
  ) {
    super(file.size, initialData, false);
  }

  override requestDataRange(begin: number, end: number): void {
    if (this.aborted) return;
    readSlice(this.file, begin, end).then(
      (chunk) => {
        if (!this.aborted) this.onDataRange(begin, chunk);
      },
      (error: unknown) => {
        if (!this.aborted) this.onReadError(error);
      },
    );
  }

  override abort(): void {
    this.aborted = true;
  }
}

export interface LocalPdf {
  loadingTask: PDFDocumentLoadingTask;
  document: PDFDocumentProxy;
  close(): Promise<void>;
}

export interface OpenLocalPdfOptions {
  file: Blob;
  rangeChunkSize?: number;
  wasmUrl?: string;
  cMapUrl?: string;
  standardFontDataUrl?: string;
  /**
   * A pdf.js worker that outlives the document (tests and benches under Node); without one,
   * pdf.js starts a worker of its own for the document and ends it on closing.
   */
  worker?: PDFWorker;
}

/**
 * Opens a local PDF without reading it whole: one chunk for the header check, which is also
 * pdf.js's initial data, and afterwards only the ranges that pdf.js asks for.
 */
export async function openLocalPdf({
  file,
  rangeChunkSize = DEFAULT_RANGE_CHUNK_SIZE,
  wasmUrl = pdfAssetUrls.wasmUrl(),
  cMapUrl = pdfAssetUrls.cMapUrl(),
  standardFontDataUrl = pdfAssetUrls.standardFontDataUrl(),
  worker,
}: OpenLocalPdfOptions): Promise<LocalPdf> {
  const initialData = await readSlice(file, 0, Math.min(file.size, rangeChunkSize));
  if (!hasPdfHeader(initialData)) throw new NotAPdfError();
  // A file that can no longer be read (moved, truncated on disk) would leave pdf.js waiting for
  // its range for ever; such a read fails the opening and destroys the task, so that requests
  // still pending on the document fail instead of hanging.
  let loadingTask: PDFDocumentLoadingTask | undefined;
  let failRead: (error: unknown) => void = () => {};
  const readFailure = new Promise<never>((_, reject) => {
    failRead = reject;
  });
  readFailure.catch(() => undefined);
  const transport = new FileRangeTransport(file, initialData, (error) => {
    failRead(error);
    void loadingTask?.destroy().catch(() => undefined);
  });
  loadingTask = getDocument({
    range: transport,
    rangeChunkSize,
    disableAutoFetch: true,
    disableStream: true,
    wasmUrl,
    cMapUrl,
    cMapPacked: true,
    standardFontDataUrl,
    worker,
  });
  const task = loadingTask;
  const close = async () => {
    transport.abort();
    await releaseWithin(task.destroy(), CLOSE_GRACE_MS);
  };
  let document: PDFDocumentProxy;
  try {
    document = await Promise.race([task.promise, readFailure]);
  } catch (error) {
    // Nobody will hold this document: release its worker before passing the failure on.
    void close();
    throw error;
  }
  return { loadingTask: task, document, close };
}
