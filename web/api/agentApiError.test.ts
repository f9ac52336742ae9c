import { describe, expect, it } from 'vitest';
import { agentErrorFromAnswer, agentErrorMessage, pageUsageFrom, parseRetryAfter } from './agentApiError';

describe('parseRetryAfter', () => {
  it.each([
    ['12', 12],
    ['1.5', 1.5],
    [' 30 ', 30],
    ['0', 0],
    ['   ', 0],
    ['', undefined],
    [null, undefined],
    ['-3', undefined],
    ['Wed, 21 Oct 2026 07:28:00 GMT', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
  ])('%j gives %j', (raw, expected) => {
    expect(parseRetryAfter(raw)).toBe(expected);
  });
});

describe('pageUsageFrom', () => {
  it.each([
    [{ allowance: 300, remaining: 0 }, { allowance: 300, used: 300, remaining: 0, periodKey: '', periodEnd: '' }],
    [{ allowance: 300, remaining: 320 }, { allowance: 300, used: 0, remaining: 320, periodKey: '', periodEnd: '' }],
    [
      { allowance: 300, used: 12, remaining: 288, periodKey: '2026-12', periodEnd: '2027-01-01T00:00:00.000Z' },
      { allowance: 300, used: 12, remaining: 288, periodKey: '2026-12', periodEnd: '2027-01-01T00:00:00.000Z' },
    ],
    [{ allowance: '300', remaining: 0 }, undefined],
    [{ allowance: 300 }, undefined],
    [[300, 0], undefined],
    [null, undefined],
  ])('%j', (source, expected) => {
    expect(pageUsageFrom(source)).toEqual(expected);
  });
});

describe('agentErrorMessage', () => {
  it.each([
    [400, '請求格式或閱讀範圍無效。'],
    [401, '登入後才能使用雲端 AI。'],
    [402, '本月可翻譯的頁數已用完，下個月會重新計算。'],
    [403, 'AI 任務暫時無法完成。'],
    [413, '請求內容過大，請縮小範圍後再試。'],
    [422, '這次回答無法可靠對應原文，請縮小範圍後再試。'],
    [429, 'AI 服務忙碌中，這一頁稍後會再試。'],
    [500, 'AI 任務暫時無法完成。'],
    [502, 'AI 任務暫時無法完成。'],
    [503, 'AI 服務尚未完成設定。'],
    [504, 'AI 任務暫時無法完成。'],
  ])('%i', (status, message) => {
    expect(agentErrorMessage(status)).toBe(message);
  });
});

describe('agentErrorFromAnswer', () => {
  it('keeps the server message only with the allowance code', () => {
    const exhausted = agentErrorFromAnswer(402, null, { error: 'page_allowance_exhausted', message: '本月已用完' });
    expect(exhausted).toMatchObject({ message: '本月已用完', code: 'page_allowance_exhausted', status: 402 });
    const other = agentErrorFromAnswer(429, '2', { error: 'rate_limited', message: 'slow down' });
    expect(other).toMatchObject({ message: 'AI 服務忙碌中，這一頁稍後會再試。', status: 429, retryAfterSeconds: 2 });
    expect(other.code).toBeUndefined();
    const blank = agentErrorFromAnswer(402, null, { error: 'page_allowance_exhausted', message: '  ' });
    expect(blank.message).toBe('本月可翻譯的頁數已用完，下個月會重新計算。');
    expect(blank.name).toBe('AgentApiError');
  });
});
