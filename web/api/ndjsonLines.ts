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

/**
 * Cuts decoded text into lines. Each piece of text is scanned once for line ends; the pieces of an
 * unfinished line are kept apart and joined only when its end arrives, so one long line costs
 * time in proportion to its length, not to the square of it.
 */
class LineSplitter {
  private unfinished: string[] = [];
  private readonly onLine: (line: string) => void;

  constructor(onLine: (line: string) => void) {
    this.onLine = onLine;
  }

  push(text: string): void {
    let start = 0;
    for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
      this.unfinished.push(text.slice(start, end));
      this.handOn();
      start = end + 1;
    }
    if (start < text.length) this.unfinished.push(text.slice(start));
  }

  /** The end of the body: what is left is the last line. */
  finish(): void {
    if (this.unfinished.length > 0) this.handOn();
  }

  private handOn(): void {
    const line = this.unfinished.length === 1 ? this.unfinished[0] : this.unfinished.join('');
    this.unfinished = [];
    if (/\S/u.test(line)) this.onLine(line);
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
  const lines = new LineSplitter(onLine);
  let received = 0;
  let ended = false;
  try {
    for (;;) {
      const { done, value } = await readWithin(reader, options);
      if (done) {
        ended = true;
        lines.push(decoder.decode());
        lines.finish();
        return;
      }
      received += value.byteLength;
      if (received > options.maxBytes) throw options.onOversized();
      lines.push(decoder.decode(value, { stream: true }));
    }
  } finally {
    if (!ended) reader.cancel().catch(() => {});
  }
}
