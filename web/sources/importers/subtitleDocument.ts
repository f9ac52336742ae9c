import { textSourceByteLimit } from '../store/documentValidation';
import { readableId, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import { srtCueText, vttCueText } from './cueText';
import { ReadableSourceError } from './readableSourceError';
import { hasVttSignature, readCueBlocks, withoutByteOrderMark, type CueBlock, type CueNote, type SkipReason, type SubtitleFormat } from './subtitleCues';
import { checkSourceText, decodeByByteOrderMark, encodingByByteOrderMark } from './sourceText';
import { textSourceDocument } from './textSourceDocument';

export interface SubtitleInput {
  text: string;
  fileName?: string;
  format?: string;
  title?: string;
}

/** Warnings listed one by one; the rest are counted in one line. */
export const listedSkipLimit = 20;

const skipDetails: Record<SkipReason | 'shown', string> = {
  timing: '缺少有效時間軸',
  order: '的結束時間早於開始時間',
  text: '沒有文字',
  shown: '去掉標記後沒有文字',
};

const noteDetails: Record<CueNote, string> = {
  'zero-length': '長度為零，仍照原時間讀入',
  'long-minutes': '的分鐘超過兩位數，已當作分鐘讀入',
};

/** The refusal of a text whose every block was skipped names the first block. */
const refusalDetails: Record<SkipReason | 'shown', string> = { ...skipDetails, order: skipDetails.timing };

function malformed(detail: string): ReadableSourceError {
  return new ReadableSourceError('malformed-subtitle', `字幕格式不正確：${detail}`);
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

type CueWarning = { number: number; skipped: SkipReason | 'shown' } | { number: number; note: CueNote };

/** The first warnings in block order, and the others counted: skipped blocks and irregular cues that were read apart. */
function cueWarnings(warnings: CueWarning[]): string[] {
  const ordered = warnings.sort((a, b) => a.number - b.number);
  const listed = ordered
    .slice(0, listedSkipLimit)
    .map((warning) => `第 ${warning.number} 個字幕區塊${'note' in warning ? noteDetails[warning.note] : `${skipDetails[warning.skipped]}，已略過`}。`);
  const rest = ordered.slice(listedSkipLimit);
  const restSkipped = rest.filter((warning) => 'skipped' in warning).length;
  const restRead = rest.length - restSkipped;
  return [
    ...listed,
    ...(restSkipped ? [`另有 ${restSkipped} 個字幕區塊無法讀取，已略過。`] : []),
    ...(restRead ? [`另有 ${restRead} 處字幕時間不合標準，仍照原時間讀入。`] : []),
  ];
}

/**
 * A "subtitle" document of an SRT or VTT text: one section, one block per readable cue. Blocks
 * that give no cue (no valid timing, an end before the start, no text) are skipped and named
 * in the document's warnings, as are cues read with an irregular timing; only a text without any readable cue is refused. A block shows its
 * cue's text without markup; the cue id is derived from the raw cue text.
 */
export function createSubtitleDocument(input: SubtitleInput | string): ReadableDocument {
  const subtitle = typeof input === 'string' ? { text: input } : input;
  const { text } = subtitle;
  checkSourceText(text);
  const format = subtitleFormat(subtitle);
  if (format === 'vtt' && !hasVttSignature(text)) throw malformed('VTT 必須以 WEBVTT 開頭。');
  const { cues, skipped } = readCueBlocks(text, format);
  const shownText = format === 'vtt' ? vttCueText : srtCueText;
  const readable: { cue: CueBlock; raw: string; shown: string }[] = [];
  const allSkipped: { number: number; reason: SkipReason | 'shown' }[] = [...skipped];
  for (const cue of cues) {
    const raw = text.slice(cue.lines[0].start, cue.lines[cue.lines.length - 1].end);
    const shown = shownText(cue.lines.map((line) => text.slice(line.start, line.end)).join('\n'));
    if (shown) readable.push({ cue, raw, shown });
    else allSkipped.push({ number: cue.number, reason: 'shown' });
  }
  allSkipped.sort((a, b) => a.number - b.number);
  if (readable.length === 0) {
    const [first] = allSkipped;
    throw malformed(first ? `第 ${first.number} 個字幕區塊${refusalDetails[first.reason]}。` : '找不到可讀的字幕區塊。');
  }
  const warnings: CueWarning[] = [
    ...allSkipped.map(({ number, reason }) => ({ number, skipped: reason })),
    ...readable.flatMap(({ cue }) => cue.notes.map((note) => ({ number: cue.number, note }))),
  ];

  const title = subtitle.title?.trim() || subtitle.fileName?.trim() || '字幕';
  const sourceLocator = { kind: 'file' as const, name: subtitle.fileName ?? title };
  const document = textSourceDocument('subtitle', text, title, sourceLocator, (id) =>
    readable.map(({ cue, raw, shown }, index): ReadableBlock => {
      const label = cue.identifier || String(cue.number);
      const cueId = readableId(`${id}:cue:${index}:${label}:${cue.startMs}:${cue.endMs}:${raw}`);
      return {
        blockId: readableId(`${id}:block:${index}:${cueId}`),
        kind: 'subtitle',
        text: shown,
        readingOrder: index,
        locator: { kind: 'subtitle-cue', cueId, startMs: cue.startMs, endMs: cue.endMs },
      };
    }),
  );
  return warnings.length ? { ...document, warnings: cueWarnings(warnings) } : document;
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
