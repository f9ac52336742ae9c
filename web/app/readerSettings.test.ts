// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyThemeAndFont,
  defaultSettings,
  followSystemColorScheme,
  loadStoredSettings,
  normalizeSettings,
  resolveTheme,
  saveStoredSettings,
  type ReaderSettings,
} from './readerSettings';
import { userSettingsKey as SETTINGS_STORAGE_KEY } from '../store/database/localStore';
import { requestVersion, requestVersionText } from './requestVersion';

function mockDarkScheme(initial: boolean) {
  let dark = initial;
  const listeners = new Set<() => void>();
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return query.includes('dark') && dark;
    },
    media: query,
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  }));
  return {
    set(value: boolean) {
      dark = value;
      listeners.forEach((fn) => fn());
    },
    listenerCount: () => listeners.size,
  };
}

beforeEach(() => {
  localStorage.clear();
  mockDarkScheme(false);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('loadStoredSettings', () => {
  it.each([
    ['nothing stored', undefined, {}],
    ['text that is not JSON', '{theme:', {}],
    ['JSON that is not an object', '[1,2]', {}],
    ['JSON null', 'null', {}],
    ['a bad theme beside a valid font size', '{"theme":"sepia","fontSize":"large"}', { fontSize: 'large' }],
    ['wrong-typed display values', '{"fontSize":3,"lineHeight":null,"readingWidth":["wide"]}', {}],
    ['haptics not a boolean', '{"hapticsEnabled":"false"}', {}],
    ['haptics off', '{"hapticsEnabled":false}', { hapticsEnabled: false }],
    [
      'request inputs of the wrong type',
      '{"sourceLanguage":42,"targetLanguage":{"x":1},"academicDomain":"astrology","readingMode":"summarise","readingInstruction":7}',
      {},
    ],
    [
      'valid request inputs',
      '{"sourceLanguage":"de","targetLanguage":"ja","academicDomain":"law","readingMode":"expand","readingInstruction":"簡單說"}',
      { sourceLanguage: 'de', targetLanguage: 'ja', academicDomain: 'law', readingMode: 'expand', readingInstruction: '簡單說' },
    ],
    ['free texts of the wrong type', '{"translationStyle":false,"customApiUrl":1,"useCustomProvider":"yes"}', {}],
    ['free texts as stored', '{"translationStyle":"plain","customApiUrl":"http://x"}', { translationStyle: 'plain', customApiUrl: 'http://x' }],
    ['a stored provider key is not taken', '{"customApiKey":"sk-secret"}', {}],
    ['an unknown key is carried along', '{"futureOption":[1]}', { futureOption: [1] }],
  ])('%s', (_name, stored, expected) => {
    if (stored !== undefined) localStorage.setItem(SETTINGS_STORAGE_KEY, stored);
    expect(loadStoredSettings()).toEqual({ ...defaultSettings, ...expected });
  });

  it('takes a record still stored under the legacy key', () => {
    localStorage.setItem('brindova_user_settings', '{"theme":"paper"}');
    expect(loadStoredSettings().theme).toBe('paper');
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).toBe('{"theme":"paper"}');
  });

  it('gives the defaults when storage refuses access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(loadStoredSettings()).toEqual(defaultSettings);
  });
});

describe('saveStoredSettings', () => {
  it('round-trips the record with unknown keys but without the provider key', () => {
    const settings = { ...defaultSettings, theme: 'paper', customApiKey: 'sk-secret', extra: 'kept' } as ReaderSettings;
    saveStoredSettings(settings);
    const stored = localStorage.getItem(SETTINGS_STORAGE_KEY)!;
    expect(stored).not.toContain('sk-secret');
    expect(loadStoredSettings()).toEqual({ ...defaultSettings, theme: 'paper', extra: 'kept' });
  });

  it('warns and carries on when the storage is full', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(() => saveStoredSettings({ ...defaultSettings })).not.toThrow();
    expect(warn).toHaveBeenCalledWith('Failed to save settings to localStorage', expect.any(DOMException));
  });
});

describe('normalizeSettings', () => {
  it('does not change its argument', () => {
    const input = { ...defaultSettings, theme: 'bogus' } as unknown as ReaderSettings;
    normalizeSettings(input);
    expect(input.theme).toBe('bogus');
  });
});

describe('themes', () => {
  it.each([
    ['auto', false, 'studio'],
    ['auto', true, 'night'],
    ['paper', true, 'paper'],
    ['night-warm', false, 'night-warm'],
  ] as const)('resolveTheme(%s) with dark=%s is %s', (theme, dark, expected) => {
    mockDarkScheme(dark);
    expect(resolveTheme(theme)).toBe(expected);
  });

  it('applies the four attributes from normalised values', () => {
    applyThemeAndFont({ ...defaultSettings, theme: 'sepia', fontSize: 'large', lineHeight: 'airy', readingWidth: 'huge' });
    const root = document.documentElement;
    expect([root.dataset.theme, root.dataset.fontSize, root.dataset.lineHeight, root.dataset.readingWidth]).toEqual([
      'studio',
      'large',
      'airy',
      'standard',
    ]);
  });

  it('follows the system scheme only while the stored theme is auto', () => {
    const scheme = mockDarkScheme(false);
    applyThemeAndFont(loadStoredSettings());
    const stop = followSystemColorScheme();
    scheme.set(true);
    expect(document.documentElement.dataset.theme).toBe('night');
    saveStoredSettings({ ...defaultSettings, theme: 'paper' });
    applyThemeAndFont(loadStoredSettings());
    scheme.set(false);
    expect(document.documentElement.dataset.theme).toBe('paper');
    stop();
    expect(scheme.listenerCount()).toBe(0);
  });
});

describe('requestVersion', () => {
  it('hashes the compact JSON of the six inputs in their order', () => {
    expect(requestVersionText(defaultSettings)).toBe(
      '{"protocol":"reader-chapter-1","sourceLanguage":"auto","targetLanguage":"zh-TW","academicDomain":"general","readingMode":"translate","readingInstruction":""}',
    );
    expect(requestVersion(defaultSettings)).toBe('5a9d9575becce572ccd41a58a2eb83ef9445c58ae0e20840c6af01e046737572');
  });

  it.each<[string, Partial<ReaderSettings>]>([
    ['sourceLanguage', { sourceLanguage: 'en' }],
    ['targetLanguage', { targetLanguage: 'zh-CN' }],
    ['academicDomain', { academicDomain: 'medical' }],
    ['readingMode', { readingMode: 'expand' }],
    ['readingInstruction', { readingInstruction: '用高中生聽得懂的話' }],
  ])('changes with %s', (_name, change) => {
    expect(requestVersion({ ...defaultSettings, ...change })).not.toBe(requestVersion(defaultSettings));
  });

  it.each<[string, Partial<ReaderSettings>]>([
    ['theme', { theme: 'night' }],
    ['fontSize', { fontSize: 'large' }],
    ['lineHeight', { lineHeight: 'airy' }],
  ])('does not change with %s', (_name, change) => {
    expect(requestVersion({ ...defaultSettings, ...change })).toBe(requestVersion(defaultSettings));
  });
});
