// What the reader is told about a page whose translation failed, and which button fits.
import type { ChapterPageState } from '../../translation';

export type TranslationFailureAction = 'login' | 'quota' | 'retry' | 'source';

export interface TranslationFailure {
  title: string;
  detail: string;
  action: TranslationFailureAction;
}

type FailureRow = [matches: (code: string, message: string) => boolean, failure: TranslationFailure];

const NETWORK_WORDS = /連線|網路|fetch|network/iu;

const rows: FailureRow[] = [
  [
    (code, message) => code === 'http-401' || message.includes('登入') || message.includes('登錄'),
    { title: '登入後開始翻譯', detail: '翻譯尚未啟動。登入後即可開始翻譯。', action: 'login' },
  ],
  [
    (code) => code === 'page_allowance_exhausted',
    { title: '本月翻譯額度已用完', detail: '已儲存的內容仍可閱讀，其餘頁面可先看原文。', action: 'quota' },
  ],
  [
    (code) => code === 'http-403' || code === 'http-402',
    { title: '目前無法使用翻譯', detail: '請確認目前登入的帳號可以使用翻譯，再重試這一頁。', action: 'retry' },
  ],
  [
    (code) => code === 'NoReadableSourceError',
    { title: '這一頁未辨識到文字', detail: '可開啟原頁確認內容；圖表會保留原貌。', action: 'source' },
  ],
  [
    (code) => code === 'cache_missing',
    { title: '這一頁的中文快取已遺失', detail: '請重新翻譯這一頁；原始 PDF 和其他已儲存的內容都會保留。', action: 'retry' },
  ],
  [
    (code) => code === 'StorageFullError',
    {
      title: '裝置儲存空間已滿',
      detail: '這一頁的譯文已取得，但無法儲存到這台裝置。請刪除不需要的書或清出裝置空間後重試這一頁；重試不會再扣額度。',
      action: 'retry',
    },
  ],
  [
    (code) => code === 'stalled' || code === 'http-504',
    { title: '翻譯回應逾時', detail: '這次等待已停止。請重試，或先閱讀原文。', action: 'retry' },
  ],
  [
    (code, message) => NETWORK_WORDS.test(message) || code === 'agent-error' || code === 'network',
    { title: '翻譯服務連線中斷', detail: '請確認網路後重試；已存的中文仍可閱讀。', action: 'retry' },
  ],
];

const fallback: TranslationFailure = { title: '這一頁翻譯未完成', detail: '請重試未完成頁面，已準備的中文會保留。', action: 'retry' };

/** The first row that matches the page's error code and message decides. */
export function describeTranslationFailure(page: Pick<ChapterPageState, 'errorCode' | 'error'>): TranslationFailure {
  const code = page.errorCode ?? '';
  const message = page.error ?? '';
  const row = rows.find(([matches]) => matches(code, message));
  return { ...(row ? row[1] : fallback) };
}
