// Reads a body of JSON lines: bytes decoded as UTF-8 across chunk boundaries, split at "\n",
// blank lines skipped, each complete line handed on before the next read. Every read is limited
// in time; the reader is cancelled on every early exit.

export interface NdjsonReadOptions {
  /** Longest wait for one read of the body, in milliseconds. */
  stallMs: number;
  /** The failure when a read takes longer than `stallMs`. */
  onStall: () => Error;
  /** Largest number of bytes the whole body may have. */
  maxBytes: number;
  /** The failure when the body grows past `maxBytes`. */
  onOversized: () => Error;
}

async function readWithin<T>(
  reader: ReadableStreamDefaultReader<T>,
  options: NdjsonReadOptions,
): Promise<ReadableStreamReadResult<T>> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stall = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(options.onStall()), options.stallMs);
  });
  try {
    return await Promise.race([reader.read(), stall]);
  } finally {
    clearTimeout(timer);
  }
}

/** Calls `onLine` with every non-blank line of `body`, in order, as soon as it is complete. */
export async function readNdjsonLines(
  body: ReadableStream<Uint8Array>,
  onLine: (line: string) => void,
  options: NdjsonReadOptions,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder('utf-8');
  let buffer = '';
  let received = 0;
  let ended = false;
  const handOn = (lines: string[]) => {
    for (const line of lines) if (line.trim() !== '') onLine(line);
  };
  try {
    for (;;) {
      const { done, value } = await readWithin(reader, options);
      if (done) {
        ended = true;
        buffer += decoder.decode();
        const lines = buffer.split('\n');
        buffer = '';
        handOn(lines);
        return;
      }
      received += value.byteLength;
      if (received > options.maxBytes) throw options.onOversized();
      buffer += decoder.decode(value, { stream: true });
      const lines = buffer.split('\n');
      buffer = lines.pop() ?? '';
      handOn(lines);
    }
  } finally {
    if (!ended) reader.cancel().catch(() => {});
  }
}
