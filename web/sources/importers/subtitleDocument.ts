import { textSourceByteLimit } from '../store/documentValidation';
import { readableId, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import { lineGroups, type TextLine } from './paragraphs';
import { ReadableSourceError } from './readableSourceError';
import { checkSourceText, decodeByByteOrderMark, encodingByByteOrderMark } from './sourceText';
import { textSourceDocument } from './textSourceDocument';

export interface SubtitleInput {
  text: string;
  fileName?: string;
  format?: string;
  title?: string;
}

type SubtitleFormat = 'srt' | 'vtt';

const timeToken = /^(?:(\d+):)?(\d{2}):(\d{2})[.,](\d{3})$/;
const timingLine = /^(\S+)\s+-->\s+(\S+)(?:\s.*)?$/s;
const vttHeader = /^WEBVTT(?:\s|$)/;
const skippedVttBlock = /^(?:NOTE|STYLE|REGION)(?:\s|$)/;

function malformed(detail: string): ReadableSourceError {
  return new ReadableSourceError('malformed-subtitle', `字幕格式不正確：${detail}`);
}

function withoutByteOrderMark(text: string): string {
  return text.startsWith('\uFEFF') ? text.slice(1) : text;
}

function timeValue(token: string): number | undefined {
  const match = timeToken.exec(token);
  if (!match) return undefined;
  const [, hours = '0', minutes, seconds, millis] = match;
  if (Number(minutes) > 59 || Number(seconds) > 59) return undefined;
  return ((Number(hours) * 60 + Number(minutes)) * 60 + Number(seconds)) * 1000 + Number(millis);
}

function timing(line: string): { startMs: number; endMs: number } | undefined {
  const match = timingLine.exec(line.trim());
  if (!match) return undefined;
  const startMs = timeValue(match[1]);
  const endMs = timeValue(match[2]);
  if (startMs === undefined || endMs === undefined || endMs <= startMs) return undefined;
  return { startMs, endMs };
}

function subtitleFormat(input: SubtitleInput): SubtitleFormat {
  if (input.format) {
    if (input.format === 'srt' || input.format === 'vtt') return input.format;
    throw new ReadableSourceError('unsupported-subtitle-format', '目前只支援 SRT 與 VTT 字幕。');
  }
  const name = input.fileName ?? '';
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  if (extension === 'vtt' || extension === 'srt') return extension;
  return withoutByteOrderMark(input.text).trimStart().startsWith('WEBVTT') ? 'vtt' : 'srt';
}

/** A "subtitle" document of an SRT or VTT text: one section, one block per cue. */
export function createSubtitleDocument(input: SubtitleInput | string): ReadableDocument {
  const subtitle = typeof input === 'string' ? { text: input } : input;
  const { text } = subtitle;
  checkSourceText(text);
  const format = subtitleFormat(subtitle);
  const lineText = (line: TextLine) => text.slice(line.start, line.end);
  let groups = lineGroups(text);
  if (format === 'vtt') {
    const first = groups[0] ? withoutByteOrderMark(lineText(groups[0][0])).trim() : '';
    if (!vttHeader.test(first)) throw malformed('VTT 必須以 WEBVTT 開頭。');
    groups = groups.slice(1).filter((group) => !skippedVttBlock.test(lineText(group[0]).trim()));
  }
  if (groups.length === 0) throw malformed('找不到可讀的字幕區塊。');

  const title = subtitle.title?.trim() || subtitle.fileName?.trim() || '字幕';
  const sourceLocator = { kind: 'file' as const, name: subtitle.fileName ?? title };
  return textSourceDocument('subtitle', text, title, sourceLocator, (id) =>
    groups.map((group, index): ReadableBlock => {
      const number = index + 1;
      const firstLine = withoutByteOrderMark(lineText(group[0]));
      let timingIndex = 0;
      let times = timing(firstLine);
      if (!times && group.length > 1) {
        timingIndex = 1;
        times = timing(lineText(group[1]));
      }
      if (!times) throw malformed(`第 ${number} 個字幕區塊缺少有效時間軸。`);
      const textLines = group.slice(timingIndex + 1);
      if (textLines.length === 0) throw malformed(`第 ${number} 個字幕區塊沒有文字。`);
      const cueText = text.slice(textLines[0].start, textLines[textLines.length - 1].end);
      const identifier = timingIndex === 1 ? firstLine.trim() : '';
      const label = identifier || String(number);
      const cueId = readableId(`${id}:cue:${index}:${label}:${times.startMs}:${times.endMs}:${cueText}`);
      return {
        blockId: readableId(`${id}:block:${index}:${cueId}`),
        kind: 'subtitle',
        text: cueText,
        readingOrder: index,
        locator: { kind: 'subtitle-cue', cueId, startMs: times.startMs, endMs: times.endMs },
      };
    }),
  );
}

/** Reads a chosen SRT or VTT file: size first, then the text by its byte-order mark. */
export async function readSubtitleFile(file: File): Promise<ReadableDocument> {
  if (file.size > textSourceByteLimit) {
    throw new ReadableSourceError('source-too-large', '來源檔案超過 4194304 bytes 上限。');
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text: string;
  try {
    text = decodeByByteOrderMark(bytes, true);
  } catch {
    throw malformed(`檔案不是有效的 ${encodingByByteOrderMark(bytes)} 文字，請另存為 UTF-8 後再匯入。`);
  }
  return createSubtitleDocument({ text, fileName: file.name });
}
