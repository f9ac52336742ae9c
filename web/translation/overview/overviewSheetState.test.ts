import { describe, expect, it } from 'vitest';
import { BookOverviewError, overviewAllowanceMessage, overviewCancelled } from './overviewErrors';
import { overviewFailureNotice } from './overviewSheetState';

const unknownAllowance = overviewAllowanceMessage(12, '剩餘頁數無法取得');

describe('overviewFailureNotice', () => {
  it.each([
    ['a cancellation', overviewCancelled(), { kind: 'status', text: '已停止。完成的分段已保留，可稍後繼續。', signIn: false }],
    ['nobody signed in', new BookOverviewError('overview-sign-in', unknownAllowance), { kind: 'alert', text: unknownAllowance, signIn: true }],
    ['an unknown allowance while signed in', new BookOverviewError('overview-allowance', unknownAllowance), { kind: 'alert', text: unknownAllowance, signIn: false }],
    ['a message not written for the reader', new TypeError('x is undefined'), { kind: 'alert', text: '概覽尚未完成，請再試一次。', signIn: false }],
  ])('tells %s', (_, error, notice) => {
    expect(overviewFailureNotice(error)).toEqual(notice);
  });
});
