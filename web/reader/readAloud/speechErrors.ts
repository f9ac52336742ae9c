// The failures of read-aloud, each with a stable code and the message the reader sees.

export type ReaderSpeechErrorCode = 'local-voice-unavailable' | 'unsupported' | 'failed';

export const unsupportedSpeechMessage = '此裝置目前不支援朗讀。請改用支援語音合成的瀏覽器或安裝本機語音後再試。';
export const failedSpeechMessage = '朗讀暫時失敗，請再試一次。';
export const noParagraphMessage = '目前沒有可朗讀的段落。';

export function localVoiceUnavailableMessage(language: string): string {
  return `目前沒有可用的本機${language}語音。請在裝置語音設定安裝語音後再試。`;
}

export class ReaderSpeechError extends Error {
  readonly code: ReaderSpeechErrorCode;

  constructor(code: ReaderSpeechErrorCode, message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = 'ReaderSpeechError';
    this.code = code;
  }
}

const UNSUPPORTED_WORDS = /unsupported|not supported|not available|unavailable|speechsynthesis|speech synthesis|not implemented/iu;

function failureWords(failure: unknown): string {
  if (failure instanceof Error) return `${failure.name} ${failure.message}`;
  if (typeof failure === 'string') return failure;
  if (typeof failure === 'object' && failure !== null) {
    const fields = failure as Record<string, unknown>;
    return ['name', 'message', 'error']
      .map((field) => fields[field])
      .filter((value): value is string => typeof value === 'string')
      .join(' ');
  }
  return '';
}

/** Any failure of speech as a `ReaderSpeechError`: unsupported when its words say so, else failed. */
export function toReaderSpeechError(failure: unknown): ReaderSpeechError {
  if (failure instanceof ReaderSpeechError) return failure;
  return UNSUPPORTED_WORDS.test(failureWords(failure))
    ? new ReaderSpeechError('unsupported', unsupportedSpeechMessage, { cause: failure })
    : new ReaderSpeechError('failed', failedSpeechMessage, { cause: failure });
}
