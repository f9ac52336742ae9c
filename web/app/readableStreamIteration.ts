// Adds asynchronous iteration to readable streams on platforms that lack it, so stream readers
// can use `for await`.

type IterableStreamPrototype = {
  getReader(): ReadableStreamDefaultReader<unknown>;
  [Symbol.asyncIterator]?: unknown;
  values?: unknown;
};

async function* iterateStream(this: IterableStreamPrototype): AsyncGenerator<unknown, void, undefined> {
  const reader = this.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      yield value;
    }
  } finally {
    reader.releaseLock();
  }
}

export function installReadableStreamIteration(
  streamClass: { prototype: IterableStreamPrototype } | undefined = globalThis.ReadableStream as never,
): void {
  const prototype = streamClass?.prototype;
  if (!prototype || typeof prototype[Symbol.asyncIterator] === 'function') return;
  Object.defineProperty(prototype, Symbol.asyncIterator, { value: iterateStream, writable: true, configurable: true });
  if (typeof prototype.values !== 'function') {
    Object.defineProperty(prototype, 'values', { value: iterateStream, writable: true, configurable: true });
  }
}
