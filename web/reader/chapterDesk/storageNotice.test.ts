import { describe, expect, it } from 'vitest';
import type { ChapterPageState } from '../../translation';
import { storageNotice } from './storageNotice';

const page = (status: ChapterPageState['status'], errorCode?: string) => ({ status, errorCode });

describe('storageNotice', () => {
  it.each<[string, ReturnType<typeof page>[], boolean, { detail: RegExp; canRetry: boolean } | undefined]>([
    ['nothing refused', [page('ready'), page('unavailable', 'http-422')], false, undefined],
    ['two pages not kept: counted once for the chapter, with a retry', [page('unavailable', 'StorageFullError'), page('ready'), page('unavailable', 'StorageFullError')], false, { detail: /^本章有 2 頁的譯文已取得.*重試這些頁面。$/u, canRetry: true }],
    ['progress that keeps failing to be saved: no retry, it is tried again by itself', [page('ready')], true, { detail: /閱讀進度一直無法儲存.*自動儲存。$/u, canRetry: false }],
    ['both', [page('unavailable', 'StorageFullError')], true, { detail: /^本章有 1 頁.*閱讀進度一直無法儲存.*重試這些頁面。$/u, canRetry: true }],
  ])('%s', (_, pages, savingFails, expected) => {
    const notice = storageNotice(pages, savingFails);
    if (!expected) return expect(notice).toBeUndefined();
    expect(notice).toMatchObject({ title: '裝置儲存空間已滿', canRetry: expected.canRetry });
    expect(notice!.detail).toMatch(expected.detail);
  });
});
