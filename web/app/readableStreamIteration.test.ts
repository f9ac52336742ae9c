import { describe, expect, it } from 'vitest';
import { installReadableStreamIteration } from './readableStreamIteration';

/** A stream without asynchronous iteration, as older web views have. */
class BareStream {
  locked = false;
  constructor(private readonly chunks: string[]) {}
  getReader() {
    this.locked = true;
    const chunks = [...this.chunks];
    return {
      read: async () => (chunks.length ? { done: false, value: chunks.shift() } : { done: true, value: undefined }),
      releaseLock: () => {
        this.locked = false;
      },
    } as unknown as ReadableStreamDefaultReader<unknown>;
  }
}

type Iterable = BareStream & AsyncIterable<string> & { values(): AsyncIterable<string> };

describe('installReadableStreamIteration', () => {
  installReadableStreamIteration(BareStream as never);

  it('yields every chunk and releases the lock', async () => {
    const stream = new BareStream(['a', 'b', 'c']) as Iterable;
    const seen: string[] = [];
    for await (const chunk of stream) seen.push(chunk);
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(stream.locked).toBe(false);
  });

  it('releases the lock when the consumer stops early, also through values()', async () => {
    const stream = new BareStream(['a', 'b', 'c']) as Iterable;
    for await (const chunk of stream.values()) {
      expect(chunk).toBe('a');
      break;
    }
    expect(stream.locked).toBe(false);
  });

  it('leaves a native implementation alone', () => {
    const prototype = ReadableStream.prototype as unknown as Record<symbol, unknown>;
    const native = prototype[Symbol.asyncIterator];
    installReadableStreamIteration();
    expect(prototype[Symbol.asyncIterator]).toBe(native);
  });
});
