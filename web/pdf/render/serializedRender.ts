import { RenderingCancelledException } from 'pdfjs-dist/legacy/build/pdf.mjs';

/** A render under way (pdf.js's render task satisfies it). */
export interface RenderTaskLike {
  readonly promise: Promise<unknown>;
  cancel(): void;
}

/** What the renderer needs of a page (pdf.js's page proxy satisfies it). */
export interface RenderablePage<P> {
  readonly pageNumber: number;
  render(parameters: P): RenderTaskLike;
}

export interface SerializedRender {
  readonly promise: Promise<void>;
  /** Cancels the render at once; a render cancelled by its caller is never retried. */
  cancel(): void;
}

export const renderAttemptLimitMs = 15_000;
export const renderRetryDelayMs = 50;
export const maxRenderAttempts = 3;

/** A render attempt that did not finish within the limit. */
export class RenderTimeoutError extends Error {
  override readonly name = 'RenderTimeoutError';
  readonly code = 'render-timed-out';
  constructor(readonly pageNumber: number) {
    super(`page.render() timed out for page ${pageNumber}`);
  }
}

/** Whether a render failed because it was cancelled (by its caller or by the renderer itself). */
export function isRenderCancellation(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'RenderingCancelledException';
}

/**
 * The last render of each page; the next render of that page waits for it. The PDF library hands
 * out one page object per page of a document, so keying by the page object gives one chain per
 * page of each open document: two documents never wait for each other, and the chain goes with
 * the document.
 */
const chains = new WeakMap<object, Promise<void>>();

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Renders a page through the one chain of that page: a render starts only when the previous render
 * of the same page of the same document has finished, successfully or not. Each attempt
 * has 15 s; an attempt that the renderer cancelled on its own is tried again after 50 ms and then
 * 100 ms.
 */
export function serializedRender<P>(page: RenderablePage<P>, parameters: P): SerializedRender {
  const pageNumber = page.pageNumber;
  const previous = chains.get(page) ?? Promise.resolve();
  let cancelledByCaller = false;
  let task: RenderTaskLike | undefined;
  let rejectCaller: (error: unknown) => void = () => {};
  const cancelled = new Promise<never>((_, reject) => {
    rejectCaller = reject;
  });

  const attempt = () =>
    new Promise<void>((resolve, reject) => {
      const current = page.render(parameters);
      task = current;
      const timer = setTimeout(() => {
        reject(new RenderTimeoutError(pageNumber));
        current.cancel();
      }, renderAttemptLimitMs);
      current.promise.then(
        () => {
          clearTimeout(timer);
          resolve();
        },
        (error: unknown) => {
          clearTimeout(timer);
          reject(error);
        },
      );
    });

  const run = async () => {
    await previous;
    for (let attemptNumber = 1; ; attemptNumber += 1) {
      if (cancelledByCaller) throw new RenderingCancelledException(`Rendering cancelled, page ${pageNumber}`);
      try {
        await attempt();
        return;
      } catch (error) {
        if (cancelledByCaller || !isRenderCancellation(error) || attemptNumber >= maxRenderAttempts) throw error;
      }
      await wait(renderRetryDelayMs * attemptNumber);
    }
  };

  const done = run();
  const link = done.then(
    () => undefined,
    () => undefined,
  );
  chains.set(page, link);
  void link.then(() => {
    if (chains.get(page) === link) chains.delete(page);
  });

  return {
    promise: Promise.race([done, cancelled]),
    cancel() {
      if (cancelledByCaller) return;
      cancelledByCaller = true;
      task?.cancel();
      rejectCaller(new RenderingCancelledException(`Rendering cancelled, page ${pageNumber}`));
    },
  };
}
