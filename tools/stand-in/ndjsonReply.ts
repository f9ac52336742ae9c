// The body of a streamed learning reply: JSON lines written one by one, with the faults a test
// can script into the stream (silence, a cut connection, split characters, missing end marker…).

import { untilAborted } from './replies';

export interface StreamShape {
  /** Answer in one piece as application/json instead of the stream. */
  json?: boolean;
  /** Leave out the "done" event. */
  omitDone?: boolean;
  /** Send an "error" event after this many sections. */
  errorEvent?: { afterSections: number; message?: string };
  /** Send a line that is not JSON after this many sections. */
  notJsonLine?: { afterSections: number };
  /** Stop writing after this many sections and keep the connection open. */
  stallAfterSections?: number;
  /** Drop the connection after this many sections. */
  cutAfterSections?: number;
  /** Write every line as two chunks split inside a multi-byte UTF-8 character. */
  splitUtf8?: boolean;
  /** Leave the "\n" off the last line. */
  noFinalNewline?: boolean;
  /** Put blank lines and lines of spaces between the events. */
  blankLines?: boolean;
  /** Rewrite the events before they are sent (duplicates, gaps, bad indexes…). */
  events?: (events: Record<string, unknown>[]) => Record<string, unknown>[];
  /** Pause between two chunks, in milliseconds. */
  chunkDelayMs?: number;
}

/** A point in a reply where it waits until the test releases it. */
export interface Gate {
  afterSections: number;
  wait(signal: AbortSignal): Promise<void>;
}

type Step =
  | { line: string }
  | { stall: true }
  | { cut: true }
  | { gate: Gate };

export class ConnectionCut extends Error {
  override readonly name = 'ConnectionCut';
}

const encoder = new TextEncoder();

function sleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) return resolve();
    const timer = setTimeout(resolve, ms);
    signal.addEventListener('abort', () => {
      clearTimeout(timer);
      resolve();
    }, { once: true });
  });
}

/** Where a line sits: after how many section events. */
function plan(events: Record<string, unknown>[], shape: StreamShape, gates: Gate[]): Step[] {
  const steps: Step[] = [];
  let sections = 0;
  const insertAt = (count: number) => {
    if (shape.errorEvent?.afterSections === count) {
      const { message } = shape.errorEvent;
      steps.push({ line: JSON.stringify({ type: 'error', ...(message === undefined ? {} : { message }) }) });
    }
    if (shape.notJsonLine?.afterSections === count) steps.push({ line: '{"type":"section", this is not JSON' });
    for (const gate of gates) if (gate.afterSections === count) steps.push({ gate });
    if (shape.stallAfterSections === count) steps.push({ stall: true });
    if (shape.cutAfterSections === count) steps.push({ cut: true });
  };
  let beforeFirst = true;
  for (const event of events) {
    if (event.type === 'section' && beforeFirst) {
      beforeFirst = false;
      insertAt(0);
    }
    if (shape.blankLines) steps.push({ line: '' }, { line: '   ' });
    steps.push({ line: JSON.stringify(event) });
    if (event.type === 'section') insertAt(++sections);
  }
  if (beforeFirst) insertAt(0);
  return steps;
}

/** Two chunks split inside the first multi-byte character, or the bytes whole when there is none. */
function splitInsideCharacter(bytes: Uint8Array): Uint8Array[] {
  const lead = bytes.findIndex((byte) => byte >= 0xc0);
  if (lead < 0) return [bytes];
  return [bytes.subarray(0, lead + 1), bytes.subarray(lead + 1)];
}

/** The chunks of a streamed reply; ends early when `signal` fires (the client went away). */
export async function* ndjsonChunks(
  events: Record<string, unknown>[],
  shape: StreamShape,
  gates: Gate[],
  signal: AbortSignal,
): AsyncGenerator<Uint8Array> {
  const rewritten = shape.events ? shape.events(events) : events;
  const kept = shape.omitDone ? rewritten.filter((event) => event.type !== 'done') : rewritten;
  const steps = plan(kept, shape, gates);
  const lastLine = steps.reduce((last, step, index) => ('line' in step ? index : last), -1);
  const delay = shape.chunkDelayMs ?? (shape.splitUtf8 ? 5 : 0);
  for (const [index, step] of steps.entries()) {
    if (signal.aborted) return;
    if ('stall' in step) {
      await untilAborted(signal);
      return;
    }
    if ('cut' in step) throw new ConnectionCut('The stand-in dropped the connection');
    if ('gate' in step) {
      await step.gate.wait(signal);
      continue;
    }
    const text = index === lastLine && shape.noFinalNewline ? step.line : `${step.line}\n`;
    const bytes = encoder.encode(text);
    for (const chunk of shape.splitUtf8 ? splitInsideCharacter(bytes) : [bytes]) {
      yield chunk;
      if (delay > 0) await sleep(delay, signal);
    }
  }
}
