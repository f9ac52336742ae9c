import { textSourceByteLimit } from '../store/documentValidation';
import { readableId, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import { srtCueText, vttCueText } from './cueText';
import { ReadableSourceError } from './readableSourceError';
import { hasVttSignature, readCueBlocks, withoutByteOrderMark, type CueBlock, type SkipReason, type SubtitleFormat } from './subtitleCues';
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
  order: '的結束時間沒有晚於開始時間',
  text: '沒有文字',
  shown: '去掉標記後沒有文字',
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

function skipWarnings(skipped: readonly { number: number; reason: SkipReason | 'shown' }[]): string[] {
  const listed = skipped
    .slice(0, listedSkipLimit)
    .map(({ number, reason }) => `第 ${number} 個字幕區塊${skipDetails[reason]}，已略過。`);
  const rest = skipped.length - listed.length;
  return rest > 0 ? [...listed, `另有 ${rest} 個字幕區塊無法讀取，已略過。`] : listed;
}

/**
 * A "subtitle" document of an SRT or VTT text: one section, one block per readable cue. Blocks
 * that give no cue (no valid timing, an end not after the start, no text) are skipped and named
 * in the document's warnings; only a text without any readable cue is refused. A block shows its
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
  return allSkipped.length ? { ...document, warnings: skipWarnings(allSkipped) } : document;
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
