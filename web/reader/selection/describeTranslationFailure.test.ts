import { describe, expect, it } from 'vitest';
import { describeTranslationFailure } from './describeTranslationFailure';

describe('describeTranslationFailure', () => {
  it.each([
    ['http-401', undefined, 'login', '登入後開始翻譯'],
    ['stalled', '請先登入帳號', 'login', '登入後開始翻譯'],
    [undefined, '登錄已過期', 'login', '登入後開始翻譯'],
    ['page_allowance_exhausted', undefined, 'quota', '本月翻譯額度已用完'],
    ['http-403', undefined, 'retry', '目前無法使用翻譯'],
    ['http-402', undefined, 'retry', '目前無法使用翻譯'],
    ['NoReadableSourceError', undefined, 'source', '這一頁未辨識到文字'],
    ['cache_missing', undefined, 'retry', '這一頁的中文快取已遺失'],
    ['StorageFullError', '這台裝置的儲存空間已滿，這一頁的譯文無法儲存。', 'retry', '裝置儲存空間已滿'],
    // After a restart the page has only its stored code.
    ['StorageFullError', undefined, 'retry', '裝置儲存空間已滿'],
    ['stalled', undefined, 'retry', '翻譯回應逾時'],
    ['http-504', undefined, 'retry', '翻譯回應逾時'],
    ['TypeError', 'Failed to FETCH', 'retry', '翻譯服務連線中斷'],
    [undefined, '網路中斷', 'retry', '翻譯服務連線中斷'],
    ['agent-error', undefined, 'retry', '翻譯服務連線中斷'],
    ['network', undefined, 'retry', '翻譯服務連線中斷'],
    ['http-500', 'Internal Server Error', 'retry', '這一頁翻譯未完成'],
    [undefined, undefined, 'retry', '這一頁翻譯未完成'],
  ])('code %s, message %s → %s', (errorCode, error, action, title) => {
    expect(describeTranslationFailure({ errorCode, error })).toMatchObject({ action, title });
  });

  it('asks the reader to check the account for a refused page', () => {
    const failure = describeTranslationFailure({ errorCode: 'http-403' });
    expect(failure.detail).toMatch(/帳號.*重試/u);
  });
});
