// Every failure of the translation service client, and the texts the reader sees for them.
import { isRecord } from '../store';

/** The monthly page allowance as the service reports it. */
export interface PageUsage {
  allowance: number;
  used: number;
  remaining: number;
  periodKey: string;
  periodEnd: string;
}

/** The one service code the client keeps. */
export type AgentServiceCode = 'page_allowance_exhausted';

export const PAGE_ALLOWANCE_EXHAUSTED: AgentServiceCode = 'page_allowance_exhausted';

export class AgentApiError extends Error {
  override readonly name = 'AgentApiError';
  readonly status?: number;
  readonly retryAfterSeconds?: number;
  readonly code?: AgentServiceCode;
  readonly usage?: PageUsage;

  constructor(
    message: string,
    status?: number,
    retryAfterSeconds?: number,
    code?: AgentServiceCode,
    usage?: PageUsage,
  ) {
    super(message);
    if (status !== undefined) this.status = status;
    if (retryAfterSeconds !== undefined) this.retryAfterSeconds = retryAfterSeconds;
    if (code !== undefined) this.code = code;
    if (usage !== undefined) this.usage = usage;
  }
}

export function isAgentApiError(error: unknown): error is AgentApiError {
  return error instanceof AgentApiError;
}

/** The failure is the service refusing a reader who is not signed in (or whose sign-in lapsed). */
export function isSignInRequired(error: unknown): boolean {
  return isAgentApiError(error) && error.status === 401;
}

export const agentMessages = {
  signInForAi: '登入後才能使用雲端 AI。',
  signInForArticle: '登入後可匯入文章連結，也可以直接貼上原文。',
  articleUnavailable: '文章連結暫時無法匯入，請改貼原文。',
  articleInvalid: '文章來源回應無效，請改貼原文。',
  answerIncomplete: 'AI 回應格式不完整，這次內容不會顯示。',
  runTimedOut: 'AI 整理逾時，這一頁稍後會再試。',
  generalTimedOut: 'AI 整理逾時，稍後會再試。',
  unreachable: '無法連線到 Daduze RA，請確認本機服務已啟動。',
  taskFailed: 'AI 任務暫時無法完成。',
} as const;

const statusMessages: Readonly<Record<number, string>> = {
  400: '請求格式或閱讀範圍無效。',
  401: agentMessages.signInForAi,
  402: '本月可翻譯的頁數已用完，下個月會重新計算。',
  413: '請求內容過大，請縮小範圍後再試。',
  422: '這次回答無法可靠對應原文，請縮小範圍後再試。',
  429: 'AI 服務忙碌中，這一頁稍後會再試。',
  503: 'AI 服務尚未完成設定。',
};

/** The reader's text for a failed answer's HTTP status. */
export function agentErrorMessage(status: number): string {
  return statusMessages[status] ?? agentMessages.taskFailed;
}

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/**
 * A `PageUsage` from a record of the service, when it has numeric `allowance` and `remaining`;
 * `used` defaults to what the other two imply.
 */
export function pageUsageFrom(source: unknown): PageUsage | undefined {
  if (!isRecord(source) || !isNumber(source.allowance) || !isNumber(source.remaining)) return undefined;
  const { allowance, remaining } = source;
  return {
    allowance,
    used: isNumber(source.used) ? source.used : Math.max(0, allowance - remaining),
    remaining,
    periodKey: typeof source.periodKey === 'string' ? source.periodKey : '',
    periodEnd: typeof source.periodEnd === 'string' ? source.periodEnd : '',
  };
}

const decimalNumber = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/**
 * Seconds to wait from a "Retry-After" value: a decimal number of 0 or more. An absent or empty
 * header gives nothing; a header of blanks trims to the empty text, which reads as 0; an HTTP date
 * or a negative number gives nothing.
 */
export function parseRetryAfter(raw: string | null | undefined): number | undefined {
  if (raw === null || raw === undefined || raw === '') return undefined;
  const text = raw.trim();
  if (text === '') return 0;
  if (!decimalNumber.test(text)) return undefined;
  const seconds = Number(text);
  return Number.isFinite(seconds) && seconds >= 0 ? seconds : undefined;
}

/** The error of a failed (non-2xx) answer, from its status, headers and JSON body. */
export function agentErrorFromAnswer(status: number, retryAfter: string | null, body: unknown): AgentApiError {
  const retryAfterSeconds = parseRetryAfter(retryAfter);
  const record = isRecord(body) ? body : undefined;
  const code = record?.error === PAGE_ALLOWANCE_EXHAUSTED ? PAGE_ALLOWANCE_EXHAUSTED : undefined;
  const serverMessage =
    typeof record?.message === 'string' && record.message.trim() !== '' ? record.message : undefined;
  const usage = pageUsageFrom(record?.usage);
  const message = code && serverMessage ? serverMessage : agentErrorMessage(status);
  return new AgentApiError(message, status, retryAfterSeconds, code, usage);
}
