import { describe, expect, it } from 'vitest';
import { prepareReadAloudParagraphs, splitSpeechChunks } from './speechChunks';
import { ReaderSpeechError, toReaderSpeechError } from './speechErrors';
import { pickLocalVoice, toSpeechVoice, type SpeechVoice } from './voices';

const spaced = 'word '.repeat(2_000);
const unspaced = 'x'.repeat(10_000);
const astralAtCut = 'a'.repeat(3_999) + '😀' + 'b'.repeat(10);

describe('splitSpeechChunks', () => {
  it.each([
    ['a short text', 'short', 4_000, ['short']],
    ['exactly the limit', 'abcd', 4, ['abcd']],
    ['a cut after the last space in reach', 'aaa bbb ccc', 6, ['aaa ', 'bbb ', 'ccc']],
    ['no space in the last 40%', 'ab cdefgh', 6, ['ab cde', 'fgh']],
    ['a limit of one', 'ab', 1, ['a', 'b']],
  ])('%s', (_name, text, max, chunks) => {
    expect(splitSpeechChunks(text, max)).toEqual(chunks);
  });

  it('cuts 10,000 spaced characters into three chunks that end in white space', () => {
    const chunks = splitSpeechChunks(spaced);
    expect(chunks).toHaveLength(3);
    for (const chunk of chunks.slice(0, -1)) expect(chunk).toMatch(/\s$/u);
    expect(chunks.every((chunk) => chunk.length <= 4_000)).toBe(true);
    expect(chunks.join('')).toBe(spaced);
  });

  it('cuts a text without white space at 4,000 and 8,000', () => {
    expect(splitSpeechChunks(unspaced).map((chunk) => chunk.length)).toEqual([4_000, 4_000, 2_000]);
  });

  it.each([
    ['at the cut', astralAtCut, 4_000],
    ['with a limit of one', '😀😀', 1],
  ])('keeps an astral character whole %s', (_name, text, max) => {
    const chunks = splitSpeechChunks(text, max);
    expect(chunks.join('')).toBe(text);
    for (const chunk of chunks) expect(chunk.isWellFormed()).toBe(true);
  });

  it.each([0, -1, 1.5, Number.NaN, Infinity])('refuses a max of %s', (max) => {
    expect(() => splitSpeechChunks('text', max)).toThrow(new RangeError('maxChars must be a positive integer'));
  });
});

describe('prepareReadAloudParagraphs', () => {
  it('drops blank ids and texts and odd entries, and keeps the caller fields', () => {
    const prepared = prepareReadAloudParagraphs(
      [
        { id: '0:0', text: 'one', label: 'L', extra: 1 },
        { id: '  ', text: 'blank id' },
        { id: '0:2', text: ' \u3000 ' },
        { id: 3, text: 'numeric id' } as never,
        { id: '0:4', text: null } as never,
        { id: '0:5', text: 'abc def', label: undefined },
      ],
      4,
    );
    expect(prepared).toEqual([
      { id: '0:0', text: 'one', label: 'L', extra: 1, chunks: ['one'] },
      { id: '0:5', text: 'abc def', label: undefined, chunks: ['abc ', 'def'] },
    ]);
  });
});

const voice = (lang: string, localService = true, name = lang): SpeechVoice => ({ default: false, lang, localService, name, voiceURI: '' });

describe('pickLocalVoice', () => {
  it.each([
    ['an underscore tag matches a hyphenated voice of other case', [voice('en-US'), voice('ZH-tw')], 'zh_TW', 1],
    ['the exact tag before the same language', [voice('zh-CN'), voice('zh-TW')], 'zh-TW', 1],
    ['zh-HK falls back to the first local Chinese voice', [voice('en-US'), voice('zh-TW', false), voice('zh-CN'), voice('zh-TW')], 'zh-HK', 2],
    ['network voices are passed over', [voice('ja-JP', false), voice('ja-JP')], 'ja-JP', 1],
  ])('%s', (_name, voices, language, index) => {
    expect(pickLocalVoice(voices, language)).toBe(index);
  });

  it.each([
    ['only network voices', [voice('zh-TW', false)]],
    ['no voice at all', []],
    ['voices of other languages', [voice('en-US'), voice('ja-JP')]],
  ])('fails with %s', (_name, voices) => {
    let failure: unknown;
    try {
      pickLocalVoice(voices, 'zh-TW');
    } catch (error) {
      failure = error;
    }
    expect(failure).toBeInstanceOf(ReaderSpeechError);
    expect(failure).toMatchObject({
      code: 'local-voice-unavailable',
      message: '目前沒有可用的本機zh-TW語音。請在裝置語音設定安裝語音後再試。',
    });
  });

  it('reads odd voice fields strictly', () => {
    expect(toSpeechVoice({ default: 'yes', lang: 7, localService: 1, name: null })).toEqual({
      default: false,
      lang: '',
      localService: false,
      name: '',
      voiceURI: '',
    });
    expect(toSpeechVoice(undefined)).toEqual({ default: false, lang: '', localService: false, name: '', voiceURI: '' });
    expect(() => pickLocalVoice([toSpeechVoice({ localService: true })], 'zh-TW')).toThrow(ReaderSpeechError);
  });
});

describe('toReaderSpeechError', () => {
  const unsupported = '此裝置目前不支援朗讀。請改用支援語音合成的瀏覽器或安裝本機語音後再試。';
  const failed = '朗讀暫時失敗，請再試一次。';
  it.each([
    ['an error that names speechSynthesis', new TypeError('window.speechSynthesis is undefined'), 'unsupported', unsupported],
    ['a NotSupportedError', new DOMException('no', 'NotSupportedError'), 'failed', failed],
    ['a text saying not implemented', 'Not Implemented here', 'unsupported', unsupported],
    ['an event with an unavailable error', { error: 'synthesis-unavailable' }, 'unsupported', unsupported],
    ['an event whose synthesis failed', { error: 'synthesis-failed' }, 'failed', failed],
    ['an object with non-text fields', { name: 1, message: ['unsupported'] }, 'failed', failed],
    ['nothing', undefined, 'failed', failed],
  ])('%s', (_name, failure, code, message) => {
    const error = toReaderSpeechError(failure);
    expect(error).toMatchObject({ name: 'ReaderSpeechError', code, message });
    expect(error.cause).toBe(failure);
  });

  it('keeps a ReaderSpeechError as it is', () => {
    const error = new ReaderSpeechError('local-voice-unavailable', 'x');
    expect(toReaderSpeechError(error)).toBe(error);
  });
});
