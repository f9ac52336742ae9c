import { describe, expect, it } from 'vitest';
import { OversizedAnswerError, readAnswerText } from './answerBody';
import { readNdjsonLines } from './ndjsonLines';

function bodyOf(chunks: string[]): { stream: ReadableStream<Uint8Array>; cancelled: () => boolean } {
  const encoder = new TextEncoder();
  let cancelled = false;
  let next = 0;
  const stream = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (next < chunks.length) controller.enqueue(encoder.encode(chunks[next++]));
      else controller.close();
    },
    cancel() {
      cancelled = true;
    },
  });
  return { stream, cancelled: () => cancelled };
}

const options = (maxBytes = 1_000) => ({
  stallMs: 1_000,
  onStall: () => new Error('stalled'),
  maxBytes,
  onOversized: () => new Error('too large'),
});

describe('readNdjsonLines', () => {
  it('joins lines across chunks and keeps the last line without "\\n"', async () => {
    const lines: string[] = [];
    await readNdjsonLines(bodyOf(['{"a":', '1}\n\n  \n{"b"', ':2}\n{"c":3}']).stream, (line) => lines.push(line), options());
    expect(lines).toEqual(['{"a":1}', '{"b":2}', '{"c":3}']);
  });

  it.each([
    { name: 'lines of every length', text: '{"a":1}\n\n{"bb":22}\n \t \n{"c":3}' },
    { name: 'a blank line at the end', text: '{"a":1}\n{"b":2}\n\n' },
    { name: 'one line without an end', text: '{"long":"' + 'x'.repeat(40) + '"}' },
  ])('gives the same lines wherever the body is cut in three: $name', async ({ text }) => {
    const whole: string[] = [];
    await readNdjsonLines(bodyOf([text]).stream, (line) => whole.push(line), options());
    expect(whole).toEqual(text.split('\n').filter((line) => line.trim() !== ''));
    for (let first = 0; first <= text.length; first += 1) {
      for (let second = first; second <= text.length; second += 1) {
        const lines: string[] = [];
        const chunks = [text.slice(0, first), text.slice(first, second), text.slice(second)];
        await readNdjsonLines(bodyOf(chunks).stream, (line) => lines.push(line), options());
        expect(lines).toEqual(whole);
      }
    }
  });

  it('joins a UTF-8 character whose bytes arrive in two chunks', async () => {
    const bytes = new TextEncoder().encode('{"t":"契約"}\n');
    const cut = bytes.indexOf(0xe5) + 1;
    const chunks = [bytes.subarray(0, cut), bytes.subarray(cut)];
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        const next = chunks.shift();
        if (next) controller.enqueue(next);
        else controller.close();
      },
    });
    const lines: string[] = [];
    await readNdjsonLines(body, (line) => lines.push(line), options());
    expect(lines).toEqual(['{"t":"契約"}']);
  });

  it('stops at a body larger than its limit and cancels the reader', async () => {
    const body = bodyOf(['{"a":1}\n', 'x'.repeat(20), 'more']);
    const lines: string[] = [];
    await expect(readNdjsonLines(body.stream, (line) => lines.push(line), options(16))).rejects.toThrow('too large');
    expect(lines).toEqual(['{"a":1}']);
    expect(body.cancelled()).toBe(true);
  });

  it('cancels the reader when a line handler fails', async () => {
    const body = bodyOf(['one\ntwo\n', 'three\n']);
    await expect(
      readNdjsonLines(body.stream, () => {
        throw new Error('bad line');
      }, options()),
    ).rejects.toThrow('bad line');
    expect(body.cancelled()).toBe(true);
  });
});

describe('readAnswerText', () => {
  it('refuses a body larger than its limit', async () => {
    const response = new Response(bodyOf(['12345', '67890']).stream);
    await expect(readAnswerText(response, 8)).rejects.toBeInstanceOf(OversizedAnswerError);
  });

  it('reads a body up to its limit', async () => {
    await expect(readAnswerText(new Response('été'), 5)).resolves.toBe('été');
  });
});
