import { RenderingCancelledException } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { RenderTimeoutError, serializedRender, type RenderTaskLike } from './serializedRender';

/** A render task that the test settles by hand. */
interface FakeTask extends RenderTaskLike {
  resolve(): void;
  reject(error: unknown): void;
  cancelled: boolean;
  startedAt: number;
}

/** A page whose renders never finish on their own; each render call is recorded. */
function fakePage(pageNumber: number) {
  const tasks: FakeTask[] = [];
  return {
    pageNumber,
    tasks,
    render: () => {
      let settle!: { resolve: () => void; reject: (error: unknown) => void };
      const promise = new Promise<void>((resolve, reject) => {
        settle = { resolve, reject };
      });
      const task: FakeTask = {
        promise,
        ...settle,
        cancelled: false,
        startedAt: Date.now(),
        cancel() {
          task.cancelled = true;
          settle.reject(new RenderingCancelledException('Rendering cancelled'));
        },
      };
      tasks.push(task);
      return task;
    },
  };
}

const selfCancelled = () => new RenderingCancelledException('Rendering cancelled by the renderer');
let pageNumber = 100;

beforeEach(() => {
  vi.useFakeTimers();
  pageNumber += 1;
});

afterEach(() => {
  vi.useRealTimers();
});

describe('serializedRender', () => {
  test('renders of one page never overlap and a failure does not break the chain', async () => {
    const page = fakePage(pageNumber);
    const a = serializedRender(page, {});
    const b = serializedRender(page, {});
    await vi.advanceTimersByTimeAsync(0);
    expect(page.tasks).toHaveLength(1);
    page.tasks[0].reject(new Error('broken page'));
    await expect(a.promise).rejects.toThrow('broken page');
    await vi.advanceTimersByTimeAsync(0);
    expect(page.tasks).toHaveLength(2);
    page.tasks[1].resolve();
    await b.promise;
  });

  test.each([
    { name: 'the same page number of two open documents', numbers: [pageNumber, pageNumber] },
    { name: 'two page numbers of one document', numbers: [pageNumber, pageNumber + 1] },
  ])('renders of $name run side by side', async ({ numbers }) => {
    const pages = numbers.map((number) => fakePage(number));
    for (const page of pages) serializedRender(page, {});
    await vi.advanceTimersByTimeAsync(0);
    expect(pages.map((page) => page.tasks.length)).toEqual([1, 1]);
  });

  test('an attempt that takes 15 s is cancelled and fails without a retry', async () => {
    const page = fakePage(pageNumber);
    const render = serializedRender(page, {});
    const failure = expect(render.promise).rejects.toThrow(new RenderTimeoutError(pageNumber).message);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(page.tasks[0].cancelled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failure;
    await expect(render.promise).rejects.toBeInstanceOf(RenderTimeoutError);
    expect(page.tasks[0].cancelled).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.tasks).toHaveLength(1);
  });

  test('the renderer cancelling itself is retried after 50 and then 100 ms', async () => {
    const page = fakePage(pageNumber);
    const started = Date.now();
    const render = serializedRender(page, {});
    await vi.advanceTimersByTimeAsync(0);
    page.tasks[0].reject(selfCancelled());
    await vi.advanceTimersByTimeAsync(49);
    expect(page.tasks).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(page.tasks).toHaveLength(2);
    page.tasks[1].reject(selfCancelled());
    await vi.advanceTimersByTimeAsync(100);
    expect(page.tasks.map((task) => task.startedAt - started)).toEqual([0, 50, 150]);
    page.tasks[2].resolve();
    await render.promise;
  });

  test('a third cancellation by the renderer fails the call', async () => {
    const page = fakePage(pageNumber);
    const render = serializedRender(page, {});
    const failure = expect(render.promise).rejects.toThrow('Rendering cancelled by the renderer');
    for (let attempt = 0; attempt < 3; attempt += 1) {
      await vi.advanceTimersByTimeAsync(attempt * 50);
      page.tasks[attempt].reject(selfCancelled());
    }
    await failure;
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.tasks).toHaveLength(3);
  });

  test("a caller's cancel ends the render at once and is never retried", async () => {
    const page = fakePage(pageNumber);
    const render = serializedRender(page, {});
    await vi.advanceTimersByTimeAsync(0);
    render.cancel();
    await expect(render.promise).rejects.toHaveProperty('name', 'RenderingCancelledException');
    expect(page.tasks[0].cancelled).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.tasks).toHaveLength(1);
  });

  test('a render cancelled while it waits for its turn ends at once and never renders', async () => {
    const page = fakePage(pageNumber);
    const ahead = serializedRender(page, {});
    const waiting = serializedRender(page, {});
    await vi.advanceTimersByTimeAsync(0);
    waiting.cancel();
    await expect(waiting.promise).rejects.toHaveProperty('name', 'RenderingCancelledException');
    page.tasks[0].resolve();
    await ahead.promise;
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.tasks).toHaveLength(1);
  });
});
