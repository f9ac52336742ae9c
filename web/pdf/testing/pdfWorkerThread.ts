import { Worker as Thread } from 'node:worker_threads';
import { PDFWorker } from 'pdfjs-dist/legacy/build/pdf.mjs';

type MessageListener = (event: { data: unknown }) => void;

/**
 * A Node worker thread seen as a Web Worker: "message" listeners receive `{ data }` events and
 * may be removed by an abort signal, messages go out with their transfer list, and `terminate`
 * ends the thread. pdf.js's main side needs no more of the worker it talks to.
 */
export class WorkerThreadPort {
  readonly #thread: Thread;
  readonly #listeners = new Map<MessageListener, (data: unknown) => void>();

  constructor(thread: Thread) {
    this.#thread = thread;
  }

  postMessage(message: unknown, transfer?: readonly Transferable[]): void {
    this.#thread.postMessage(message, transfer as never);
  }

  addEventListener(type: string, listener: MessageListener, options?: { signal?: AbortSignal }): void {
    if (type !== 'message' || this.#listeners.has(listener) || options?.signal?.aborted) return;
    const delivered = (data: unknown) => listener({ data });
    this.#listeners.set(listener, delivered);
    this.#thread.on('message', delivered);
    options?.signal?.addEventListener('abort', () => this.removeEventListener(type, listener), { once: true });
  }

  removeEventListener(type: string, listener: MessageListener): void {
    const delivered = this.#listeners.get(listener);
    if (type !== 'message' || !delivered) return;
    this.#listeners.delete(listener);
    this.#thread.off('message', delivered);
  }

  async terminate(): Promise<void> {
    await this.#thread.terminate();
  }
}

export interface PdfWorkerThread {
  /** Handed to pdf.js's `getDocument` as its worker; it serves any number of documents, one after another or at once. */
  worker: PDFWorker;
  /** Releases pdf.js's side and ends the thread. */
  close(): Promise<void>;
}

/**
 * Starts pdf.js's worker in a worker thread, so that under Node pdf.js parses on another thread
 * as it does in the web view, instead of on the caller's thread. A failure inside the thread is
 * thrown on the main thread (the thread's "error" event has no listener).
 */
export function startPdfWorkerThread(): PdfWorkerThread {
  const port = new WorkerThreadPort(new Thread(new URL('./pdfWorkerThreadEntry.ts', import.meta.url)));
  const worker = PDFWorker.create({ port: port as unknown as Worker });
  return {
    worker,
    async close() {
      worker.destroy();
      await port.terminate();
    },
  };
}
