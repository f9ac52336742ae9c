// The chapter's one notice that the device's storage is full: pages whose answers came back but
// could not be kept, and progress that keeps failing to be saved, with what the reader can do.
import { STORAGE_FULL, type ChapterPageState } from '../../translation';

export interface StorageNotice {
  title: string;
  detail: string;
  /** Some pages wait for their write: the reader's retry tries them again. */
  canRetry: boolean;
}

export function storageNotice(pages: readonly Pick<ChapterPageState, 'status' | 'errorCode'>[], savingFails: boolean): StorageNotice | undefined {
  const unsaved = pages.filter((page) => page.status === 'unavailable' && page.errorCode === STORAGE_FULL).length;
  if (unsaved === 0 && !savingFails) return undefined;
  const told = [
    unsaved > 0 ? `本章有 ${unsaved} 頁的譯文已取得，但無法儲存到這台裝置。` : '',
    savingFails ? '本章的閱讀進度一直無法儲存，系統會持續重試。' : '',
    unsaved > 0 ? '請刪除不需要的書或清出裝置空間，再重試這些頁面。' : '請刪除不需要的書或清出裝置空間，空間足夠後會自動儲存。',
  ];
  return { title: '裝置儲存空間已滿', detail: told.join(''), canRetry: unsaved > 0 };
}
