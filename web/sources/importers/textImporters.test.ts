import { describe, expect, it } from 'vitest';
import { createArticleDocument } from './articleDocument';
import { splitParagraphs } from './paragraphs';
import { vttCueText } from './cueText';
import { createSubtitleDocument, readSubtitleFile } from './subtitleDocument';
import { readCueBlocks } from './subtitleCues';

const malformed = (detail: string) => expect.objectContaining({ code: 'malformed-subtitle', message: `字幕格式不正確：${detail}` });

describe('splitParagraphs', () => {
  const lf = '  First line\nsecond line  \n   \nNext\u3000\n\n\nLast';
  it.each([
    ['LF', lf],
    ['CRLF', lf.replaceAll('\n', '\r\n')],
    ['CRLF with a trailing CR', `${lf.replaceAll('\n', '\r\n')}\r`],
  ])('%s text gives the same paragraphs, and offsets cut exactly their text', (_, text) => {
    const paragraphs = splitParagraphs(text);
    expect(paragraphs.map((p) => p.text.replaceAll('\r\n', '\n'))).toEqual(['First line\nsecond line', 'Next', 'Last']);
    for (const p of paragraphs) expect(text.slice(p.start, p.end)).toBe(p.text);
  });
});

describe('createArticleDocument', () => {
  it('gives the same ids for the same paste; another title changes only the title', () => {
    const text = 'One.\n\nTwo.';
    const first = createArticleDocument(text);
    const again = createArticleDocument({ text, title: ' Elsewhere ' });
    expect(first.title).toBe('貼上的文章');
    expect(again.title).toBe('Elsewhere');
    expect({ ...again, title: first.title, sections: again.sections.map((s) => ({ ...s, title: first.title })) }).toEqual(first);
  });

  it.each([
    ['blank text', ' \n\u3000', 'empty-source', '來源文字不能是空白。'],
    ['text over 4 MiB of UTF-8', '字'.repeat(1_398_102), 'source-too-large', '來源文字超過 4194304 bytes 上限。'],
  ])('refuses %s', (_, text, code, message) => {
    expect(() => createArticleDocument(text)).toThrow(expect.objectContaining({ name: 'ReadableSourceError', code, message }));
  });
});

describe('createSubtitleDocument', () => {
  it('reads an SRT cue of three lines with its label and times', () => {
    const document = createSubtitleDocument({ text: '1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\nthere\r\n', fileName: 'talk.srt' });
    const [block] = document.sections[0].blocks;
    expect(block).toMatchObject({ kind: 'subtitle', text: 'Hello\nthere', locator: { kind: 'subtitle-cue', startMs: 1000, endMs: 2500 } });
    expect(document).toMatchObject({ title: 'talk.srt', sourceLocator: { kind: 'file', name: 'talk.srt' } });
  });

  it('drops the VTT header lines and NOTE, STYLE and REGION blocks without a warning', () => {
    const text = 'WEBVTT - talk\nKind: captions\n\nNOTE a note\n\nSTYLE\n::cue {}\n\nREGION\nid:top\n\nintro\n01:02:03.004 --> 01:02:04.000 align:start\nKept cue\n';
    const document = createSubtitleDocument(text);
    expect(document.sections[0].blocks.map((b) => b.text)).toEqual(['Kept cue']);
    expect(document.sections[0].blocks[0].locator).toMatchObject({ startMs: 3_723_004, endMs: 3_724_000 });
    expect(document.warnings).toBeUndefined();
  });

  it('labels cues by identifier, else by number, so that cue ids follow the label', () => {
    const withId = createSubtitleDocument('WEBVTT\n\nintro\n00:01.000 --> 00:02.000\nA\n');
    const withoutId = createSubtitleDocument('WEBVTT\n\n00:01.000 --> 00:02.000\nA\n');
    expect(withId.sections[0].blocks[0].locator).not.toEqual(withoutId.sections[0].blocks[0].locator);
  });

  it.each([
    ['WEBVTTX first line', { text: 'WEBVTTX\n\n00:01.000 --> 00:02.000\nA' }, malformed('VTT 必須以 WEBVTT 開頭。')],
    ['a .vtt file without WEBVTT', { text: '00:01.000 --> 00:02.000\nA', fileName: 'a.VTT' }, malformed('VTT 必須以 WEBVTT 開頭。')],
    ['one digit of minutes', { text: '1\n1:02.000 --> 00:03.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['61 seconds', { text: '1\n00:61.000 --> 01:03.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['an end before the start', { text: '1\n00:02.000 --> 00:01.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['a single cue without text', { text: '1\n00:03.000 --> 00:04.000' }, malformed('第 1 個字幕區塊沒有文字。')],
    ['a single cue of markup only', { text: 'WEBVTT\n\n00:03.000 --> 00:04.000\n<i></i>' }, malformed('第 1 個字幕區塊去掉標記後沒有文字。')],
    ['only a header and notes', { text: 'WEBVTT\n\nNOTE nothing' }, malformed('找不到可讀的字幕區塊。')],
    ['an ass format', { text: 'x', format: 'ass' }, expect.objectContaining({ code: 'unsupported-subtitle-format', message: '目前只支援 SRT 與 VTT 字幕。' })],
  ])('refuses %s', (_, input, error) => {
    expect(() => createSubtitleDocument(input)).toThrow(error);
  });

  it('reads a file without extension that starts with a byte-order mark and WEBVTT as VTT', () => {
    const document = createSubtitleDocument({ text: '\uFEFFWEBVTT\n\n00:01.000 --> 00:02.000\nA', fileName: 'captions' });
    expect(document.sections[0].blocks).toHaveLength(1);
  });
});

// Cue files of the shapes that real files take, with what a WebVTT parser that follows the WebVTT
// parsing rules accepts (times in ms and the cue's text with markup removed, a voice span as
// "Speaker: …"), worked out by hand from those rules; and the warnings. A parser also returns cues
// whose end is before their start; those cannot be shown and are reported. A cue of zero length,
// and minutes of three or more digits without hours (which lenient readers take as minutes), are
// read with a warning.
type Cue = [number, number, string];
const cueFiles: Array<[string, string, Cue[], string[]]> = [
  ['a blank line inside cue text', 'WEBVTT\n\n00:01.000 --> 00:02.000\nFirst line\n\nSecond part\n\n00:03.000 --> 00:04.000\nNext',
    [[1000, 2000, 'First line'], [3000, 4000, 'Next']], ['第 2 個字幕區塊缺少有效時間軸，已略過。']],
  ['a zero-length cue and one that ends before it starts', 'WEBVTT\n\n00:01.000 --> 00:01.000\nZero\n\n00:02.000 --> 00:03.000\nKept\n\n00:05.000 --> 00:04.000\nBackwards',
    [[1000, 1000, 'Zero'], [2000, 3000, 'Kept']], ['第 1 個字幕區塊長度為零，仍照原時間讀入。', '第 3 個字幕區塊的結束時間早於開始時間，已略過。']],
  ['a file of one zero-length SRT cue', '1\n00:00:00,000 --> 00:00:00,000\nOnly', [[0, 0, 'Only']], ['第 1 個字幕區塊長度為零，仍照原時間讀入。']],
  ['"-->" without spaces', 'WEBVTT\n\n00:01.000-->00:02.000\nTight', [[1000, 2000, 'Tight']], []],
  ['cue settings right after the end time', 'WEBVTT\n\n00:01.000 --> 00:02.000align:start line:0\nSettled', [[1000, 2000, 'Settled']], []],
  ['three-digit minute fields', 'WEBVTT\n\n100:00.000 --> 100:05.000\nLong\n\n01:40:00.000 --> 01:40:05.000\nHours', [[6_000_000, 6_005_000, 'Long'], [6_000_000, 6_005_000, 'Hours']], ['第 1 個字幕區塊的分鐘超過兩位數，已當作分鐘讀入。']],
  ['a file of one cue from 000:00.000 to 120:00.000', 'WEBVTT\n\n000:00.000 --> 120:00.000\nTwo hours', [[0, 7_200_000, 'Two hours']], ['第 1 個字幕區塊的分鐘超過兩位數，已當作分鐘讀入。']],
  ['a zero-length cue at 000:05.000', 'WEBVTT\n\n000:05.000 --> 000:05.000\nBoth', [[5000, 5000, 'Both']], ['第 1 個字幕區塊長度為零，仍照原時間讀入。', '第 1 個字幕區塊的分鐘超過兩位數，已當作分鐘讀入。']],
  ['minutes of three digits under hours', 'WEBVTT\n\n01:100:00.000 --> 01:100:05.000\nNo\n\n00:01.000 --> 00:02.000\nYes', [[1000, 2000, 'Yes']], ['第 1 個字幕區塊缺少有效時間軸，已略過。']],
  ['a comma before the milliseconds of a VTT time', 'WEBVTT\n\n00:01,000 --> 00:02,000\nComma\n\n00:03.000 --> 00:04.000\nDot', [[3000, 4000, 'Dot']], ['第 1 個字幕區塊缺少有效時間軸，已略過。']],
  ['a timing line right under the previous cue', 'WEBVTT\n\n00:01.000 --> 00:02.000\nOne\n00:03.000 --> 00:04.000\nTwo\n2\n00:05.000 --> 00:06.000\nThree',
    [[1000, 2000, 'One'], [3000, 4000, 'Two\n2'], [5000, 6000, 'Three']], []],
  ['a cue under the header lines', 'WEBVTT\nKind: captions\n00:01.000 --> 00:02.000\nUnder the header', [[1000, 2000, 'Under the header']], []],
  ['a bad timing line followed by a good one', 'WEBVTT\n\n00:01.000 --> soon\n00:02.000 --> 00:03.000\nText', [[2000, 3000, 'Text']], ['第 1 個字幕區塊缺少有效時間軸，已略過。']],
  ['a timing line right under a timing line', 'WEBVTT\n\n00:01.000 --> 00:02.000\n00:03.000 --> 00:04.000\nText', [[3000, 4000, 'Text']], ['第 1 個字幕區塊沒有文字，已略過。']],
  ['markup, voices and character references', 'WEBVTT\n\n00:01.000 --> 00:02.000\n<v.loud Roger  Bingham>Hi &amp; <b.first>bye</b></v>\n<v Mary>Yes, <c Mary>fine</c>&lt;3\n\n' +
    '00:03.000 --> 00:04.000\n<ruby>漢<rt>kan</rt></ruby> <00:00:03.500><i>on</i> &eacute;t&#233; &nosuch; &\n\n00:05.000 --> 00:06.000\n1 < 2 is cut',
    [[1000, 2000, 'Roger Bingham: Hi & bye\nMary: Yes, fine<3'], [3000, 4000, '漢kan on été &nosuch; &'], [5000, 6000, '1']], []],
  ['a voice tag without its closing ">", which runs to the end of the cue', "WEBVTT\n\n00:01.000 --> 00:02.000\nShe said\n<v It's a blue apple tree!\n\n00:03.000 --> 00:04.000\n<v It's a blue apple tree!\n\n00:05.000 --> 00:06.000\n<v Ann>Closed",
    [[1000, 2000, 'She said'], [5000, 6000, 'Ann: Closed']], ['第 2 個字幕區塊去掉標記後沒有文字，已略過。']],
  ['a cue of markup only', 'WEBVTT\n\n00:01.000 --> 00:02.000\n<i> </i>\n\n00:03.000 --> 00:04.000\nText', [[3000, 4000, 'Text']], ['第 1 個字幕區塊去掉標記後沒有文字，已略過。']],
  ['an SRT counter right under the previous cue, tags and a bare "<"', '1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Italic</i> &amp; <font color="red">red</font>\r\n2\r\n00:00:03,000 --> 00:00:04,000 X1:10\r\na < b\r\n',
    [[1000, 2000, 'Italic & red'], [3000, 4000, 'a < b']], []],
];

describe('createSubtitleDocument over cue files', () => {
  it.each(cueFiles)('%s', (_, text, cues, warnings) => {
    const document = createSubtitleDocument(text);
    const blocks = document.sections[0].blocks;
    expect(blocks.map((b) => b.locator.kind === 'subtitle-cue' && [b.locator.startMs, b.locator.endMs, b.text])).toEqual(cues);
    expect(document.warnings ?? []).toEqual(warnings);
    expect(document.sourceText).toBe(text);
  });

  it('derives cue ids from the raw cue text, so cues that show the same text stay apart', () => {
    const plain = createSubtitleDocument('WEBVTT\n\n00:01.000 --> 00:02.000\nSame');
    const marked = createSubtitleDocument('WEBVTT\n\n00:01.000 --> 00:02.000\n<i>Same</i>');
    expect(marked.sections[0].blocks[0].text).toBe(plain.sections[0].blocks[0].text);
    expect(marked.sections[0].blocks[0].locator).not.toEqual(plain.sections[0].blocks[0].locator);
  });

  const time = (ms: number) => `${Math.floor(ms / 3_600_000)}:${new Date(ms).toISOString().slice(14, 23)}`;
  // The document of a file this size spends its time deriving 200,000 ids; the cue reading is what could go wrong.
  it('reads the cues of a file of 100,000 cues without blank lines between them', () => {
    const text = `WEBVTT\n\n${Array.from({ length: 100_000 }, (_, n) => `${time(n * 1000)} --> ${time(n * 1000 + 500)}\n<v A>c${n}`).join('\n')}`;
    const { cues, skipped } = readCueBlocks(text, 'vtt');
    expect(skipped).toEqual([]);
    expect(cues).toHaveLength(100_000);
    const last = cues[99_999];
    expect([last.startMs, last.endMs, vttCueText(text.slice(last.lines[0].start, last.lines[0].end))]).toEqual([99_999_000, 99_999_500, 'A: c99999']);
  });

  it('lists 20 skipped blocks and counts the rest; a file of nothing but bad cues is refused by its first', () => {
    const bad = Array.from({ length: 100_000 }, (_, n) => `00:00:0${(n % 9) + 1}.000 --> 00:00:00.000\nx`).join('\n\n');
    const warnings = createSubtitleDocument(`WEBVTT\n\n${bad}\n\n00:00:01.000 --> 00:00:02.000\nGood`).warnings ?? [];
    expect(warnings).toHaveLength(21);
    expect(warnings[20]).toBe('另有 99980 個字幕區塊無法讀取，已略過。');
    expect(() => createSubtitleDocument(`WEBVTT\n\n${bad}`)).toThrow(malformed('第 1 個字幕區塊缺少有效時間軸。'));
  });
});

describe('readSubtitleFile', () => {
  const srt = '1\n00:00:01,000 --> 00:00:02,000\n字幕文字\n';
  const utf16 = (text: string, littleEndian: boolean) => {
    const bytes = new Uint8Array(2 + text.length * 2);
    const view = new DataView(bytes.buffer);
    view.setUint16(0, 0xfeff, littleEndian);
    for (let i = 0; i < text.length; i += 1) view.setUint16(2 + i * 2, text.charCodeAt(i), littleEndian);
    return bytes;
  };

  it.each([
    ['UTF-8', new TextEncoder().encode(srt)],
    ['UTF-8 with a byte-order mark', new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode(srt)])],
    ['UTF-16 LE', utf16(srt, true)],
    ['UTF-16 BE', utf16(srt, false)],
  ])('reads %s by its byte-order mark', async (_, bytes) => {
    const document = await readSubtitleFile(new File([bytes], 'a.srt'));
    expect(document.sections[0].blocks[0].text).toBe('字幕文字');
  });

  it('refuses Big5 bytes as invalid UTF-8, naming the encoding, and a file over 4 MiB before reading it', async () => {
    const big5 = new Uint8Array([...new TextEncoder().encode('1\n00:00:01,000 --> 00:00:02,000\n'), 0xa6, 0x72, 0xb9, 0xf5]);
    await expect(readSubtitleFile(new File([big5], 'a.srt'))).rejects.toMatchObject({ code: 'malformed-subtitle', message: expect.stringContaining('UTF-8') });
    await expect(readSubtitleFile(new File([new Uint8Array(4_194_305)], 'a.srt'))).rejects.toMatchObject({ code: 'source-too-large', message: '來源檔案超過 4194304 bytes 上限。' });
  });
});
