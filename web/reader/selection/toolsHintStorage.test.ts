// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isToolsHintDismissed, rememberToolsHintDismissed, TOOLS_HINT_KEY } from './toolsHintStorage';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('tools hint storage', () => {
  it.each([
    [null, false],
    ['dismissed', true],
    ['true', false],
  ])('stored %s reads as dismissed: %s', (stored, dismissed) => {
    if (stored !== null) localStorage.setItem(TOOLS_HINT_KEY, stored);
    expect(isToolsHintDismissed()).toBe(dismissed);
  });

  it('treats a failing read as not dismissed and ignores a failing write', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(isToolsHintDismissed()).toBe(false);
    expect(() => rememberToolsHintDismissed()).not.toThrow();
  });

  it('remembers the dismissal', () => {
    rememberToolsHintDismissed();
    expect(localStorage.getItem(TOOLS_HINT_KEY)).toBe('dismissed');
  });
});
