import type { TextLine } from './paragraphs';

/**
 * A lenient reader of SRT and WebVTT cue blocks. It follows the WebVTT block rules for both
 * formats: a cue's timing stands on its first line or, after an identifier, on its second; a
 * blank line ends the cue; a later line holding "-->" always ends it too and starts the next
 * block. Blocks that give no usable cue are reported, never fatal. Two timings that the WebVTT
 * rules refuse are read as lenient readers read them, and noted: a cue of zero length, and
 * minutes of three or more digits without hours ("120:00.000" is two hours).
 */

export type SubtitleFormat = 'srt' | 'vtt';

/** What was irregular about a cue that was read all the same. */
export type CueNote = 'zero-length' | 'long-minutes';

export interface CueBlock {
  /** 1-based among the blocks that may hold cues (the VTT header and NOTE, STYLE and REGION blocks are not counted). */
  number: number;
  identifier: string;
  startMs: number;
  endMs: number;
  /** The cue's text lines; the text is the source from the first line's start to the last line's end. */
  lines: TextLine[];
  notes: CueNote[];
}

export type SkipReason = 'timing' | 'order' | 'text';

export interface SkippedBlock {
  number: number;
  reason: SkipReason;
}

export interface CueReading {
  cues: CueBlock[];
  skipped: SkippedBlock[];
}

/** Lines ending at CR LF, LF or CR, each with its offsets (the break excluded). */
export function subtitleLines(text: string): TextLine[] {
  const lines: TextLine[] = [];
  const lineBreak = /\r\n?|\n/g;
  let start = 0;
  for (let match = lineBreak.exec(text); match; match = lineBreak.exec(text)) {
    lines.push({ start, end: match.index });
    start = match.index + match[0].length;
  }
  lines.push({ start, end: text.length });
  return lines;
}

const vttTimestamp = String.raw`(?:(\d+):)?(\d{2,}):(\d{2})\.(\d{3})(?!\d)`;
const srtTimestamp = String.raw`(?:(\d+):)?(\d{2,}):(\d{2})[.,](\d{3})(?!\d)`;
const timingPattern = (timestamp: string) => new RegExp(String.raw`^[\t\n\f\r ]*${timestamp}[\t\n\f\r ]*-->[\t\n\f\r ]*${timestamp}`);
const timingPatterns: Record<SubtitleFormat, RegExp> = { vtt: timingPattern(vttTimestamp), srt: timingPattern(srtTimestamp) };
const silentBlock = /^(?:NOTE|STYLE|REGION)(?:[\s]|$)/;
const vttSignature = /^WEBVTT(?:\s|$)/;

/** Minutes of more than two digits stand only without hours, and may then pass 59. */
function milliseconds(hours: string | undefined, minutes: string, seconds: string, millis: string): number | undefined {
  const longMinutes = minutes.length > 2;
  if ((longMinutes && hours !== undefined) || (!longMinutes && Number(minutes) > 59) || Number(seconds) > 59) return undefined;
  const value = ((Number(hours ?? 0) * 60 + Number(minutes)) * 60 + Number(seconds)) * 1000 + Number(millis);
  return Number.isSafeInteger(value) ? value : undefined;
}

export interface CueTiming {
  startMs: number;
  endMs: number;
  /** Either time was written with minutes of more than two digits. */
  longMinutes: boolean;
}

/** The start and end of a timing line (cue settings after the end time are ignored); none when it does not parse. */
export function cueTiming(line: string, format: SubtitleFormat): CueTiming | undefined {
  const match = timingPatterns[format].exec(line);
  if (!match) return undefined;
  const startMs = milliseconds(match[1], match[2], match[3], match[4]);
  const endMs = milliseconds(match[5], match[6], match[7], match[8]);
  if (startMs === undefined || endMs === undefined) return undefined;
  return { startMs, endMs, longMinutes: match[2].length > 2 || match[6].length > 2 };
}

export function withoutByteOrderMark(text: string): string {
  return text.startsWith('\uFEFF') ? text.slice(1) : text;
}

/** Whether a VTT text opens with its signature line (leading blank lines and a byte-order mark allowed). */
export function hasVttSignature(text: string): boolean {
  return vttSignature.test(withoutByteOrderMark(text).trimStart());
}

/**
 * Reads the cue blocks of a subtitle text. A VTT text must have passed `hasVttSignature`; its
 * signature line and the header lines under it are skipped up to the first blank line or the
 * first line holding "-->", which starts a cue.
 */
export function readCueBlocks(text: string, format: SubtitleFormat): CueReading {
  const lines = subtitleLines(text);
  const texts = lines.map((line) => text.slice(line.start, line.end));
  const blanks = texts.map((line) => line.trim() === '');
  const lineText = (index: number) => texts[index];
  const blank = (index: number) => blanks[index];
  let at = 0;
  while (at < lines.length && blank(at)) at += 1;
  if (format === 'vtt') {
    at += 1;
    while (at < lines.length && !blank(at) && !lineText(at).includes('-->')) at += 1;
  }
  const cues: CueBlock[] = [];
  const skipped: SkippedBlock[] = [];
  let number = 0;
  while (at < lines.length) {
    if (blank(at)) {
      at += 1;
      continue;
    }
    const first = at;
    let timingLine = -1;
    let timing: CueTiming | undefined;
    for (; at < lines.length && !blank(at); at += 1) {
      const line = at === first ? withoutByteOrderMark(lineText(at)) : lineText(at);
      if (!line.includes('-->')) continue;
      const count = at - first + 1;
      if (count === 1 || (count === 2 && timingLine === -1)) {
        timingLine = at;
        timing = cueTiming(line, format);
        continue;
      }
      // An SRT counter just above the next timing line belongs to that cue.
      if (format === 'srt' && at - 1 > timingLine && /^\s*\d+\s*$/.test(lineText(at - 1))) at -= 1;
      break;
    }
    const firstLine = withoutByteOrderMark(lineText(first));
    if (timingLine === -1 && silentBlock.test(firstLine.trim())) continue;
    number += 1;
    if (!timing) {
      skipped.push({ number, reason: 'timing' });
    } else if (timing.endMs < timing.startMs) {
      skipped.push({ number, reason: 'order' });
    } else if (at === timingLine + 1) {
      skipped.push({ number, reason: 'text' });
    } else {
      const identifier = timingLine > first ? firstLine.trim() : '';
      const notes: CueNote[] = [];
      if (timing.endMs === timing.startMs) notes.push('zero-length');
      if (timing.longMinutes) notes.push('long-minutes');
      cues.push({ number, identifier, startMs: timing.startMs, endMs: timing.endMs, lines: lines.slice(timingLine + 1, at), notes });
    }
  }
  return { cues, skipped };
}
