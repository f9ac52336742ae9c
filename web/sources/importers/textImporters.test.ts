import { describe, expect, it } from 'vitest';
import { createArticleDocument } from './articleDocument';
import { splitParagraphs } from './paragraphs';
import { createSubtitleDocument, readSubtitleFile } from './subtitleDocument';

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
    expect(block).toMatchObject({ kind: 'subtitle', text: 'Hello\r\nthere', locator: { kind: 'subtitle-cue', startMs: 1000, endMs: 2500 } });
    expect(document).toMatchObject({ title: 'talk.srt', sourceLocator: { kind: 'file', name: 'talk.srt' } });
  });

  it('drops the VTT header block with a cue written under it, and NOTE, STYLE and REGION blocks', () => {
    const text = 'WEBVTT - talk\nKind: captions\n00:00:00.000 --> 00:00:01.000\ndropped\n\nNOTE a note\n\nSTYLE\n::cue {}\n\nintro\n01:02:03.004 --> 01:02:04.000 align:start\nKept cue\n';
    const blocks = createSubtitleDocument(text).sections[0].blocks;
    expect(blocks.map((b) => b.text)).toEqual(['Kept cue']);
    expect(blocks[0].locator).toMatchObject({ startMs: 3_723_004, endMs: 3_724_000 });
  });

  it('labels cues by identifier, else by number, so that cue ids follow the label', () => {
    const withId = createSubtitleDocument('WEBVTT\n\nintro\n00:01.000 --> 00:02.000\nA\n');
    const withoutId = createSubtitleDocument('WEBVTT\n\n00:01.000 --> 00:02.000\nA\n');
    expect(withId.sections[0].blocks[0].locator).not.toEqual(withoutId.sections[0].blocks[0].locator);
  });

  it.each([
    ['WEBVTTX first line', { text: 'WEBVTTX\n\n00:01.000 --> 00:02.000\nA' }, malformed('VTT 必須以 WEBVTT 開頭。')],
    ['a .vtt file without WEBVTT', { text: '00:01.000 --> 00:02.000\nA', fileName: 'a.VTT' }, malformed('VTT 必須以 WEBVTT 開頭。')],
    ['an arrow without spaces', { text: '1\n00:01.000-->00:02.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['one digit of minutes', { text: '1\n1:02.000 --> 00:03.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['61 seconds', { text: '1\n00:61.000 --> 01:03.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['an end equal to the start', { text: '1\n00:01.000 --> 00:01.000\nA' }, malformed('第 1 個字幕區塊缺少有效時間軸。')],
    ['a cue without text in block 2', { text: '1\n00:01.000 --> 00:02.000\nA\n\n2\n00:03.000 --> 00:04.000' }, malformed('第 2 個字幕區塊沒有文字。')],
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
