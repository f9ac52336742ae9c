// The reader's settings record: defaults, normalisation, storage and how it is applied to the page.
import {
  academicDomains,
  sourceLanguages,
  targetLanguages,
  type AcademicDomain,
  type SourceLanguage,
  type TargetLanguage,
} from '../store';
import { readStoredValue, userSettingsKey, writeStoredValue } from '../store/database/localStore';

export const THEMES = ['auto', 'studio', 'paper', 'night', 'night-warm'] as const;
export const FONT_SIZES = ['standard', 'medium', 'large'] as const;
export const LINE_HEIGHTS = ['snug', 'standard', 'airy'] as const;
export const READING_WIDTHS = ['narrow', 'standard', 'wide'] as const;
export const READING_MODES = ['translate', 'expand'] as const;

export type ThemeSetting = (typeof THEMES)[number];
export type ResolvedTheme = Exclude<ThemeSetting, 'auto'>;
export type FontSizeSetting = (typeof FONT_SIZES)[number];
export type LineHeightSetting = (typeof LINE_HEIGHTS)[number];
export type ReadingWidthSetting = (typeof READING_WIDTHS)[number];
export type ReadingMode = (typeof READING_MODES)[number];

export interface ReaderSettings {
  theme: ThemeSetting;
  fontSize: FontSizeSetting;
  lineHeight: LineHeightSetting;
  readingWidth: ReadingWidthSetting;
  translationStyle: string;
  academicDomain: AcademicDomain;
  sourceLanguage: SourceLanguage;
  targetLanguage: TargetLanguage;
  customApiUrl: string;
  /** Never persisted: a provider key is a secret and local storage keeps text in the clear. */
  customApiKey: string;
  useCustomProvider: boolean;
  hapticsEnabled: boolean;
  readingMode: ReadingMode;
  readingInstruction: string;
  /** Keys of the stored record that this version does not know are carried along unchanged. */
  [extra: string]: unknown;
}

export const defaultSettings: Readonly<ReaderSettings> = Object.freeze({
  theme: 'auto',
  fontSize: 'standard',
  lineHeight: 'standard',
  readingWidth: 'standard',
  translationStyle: 'academic',
  academicDomain: 'general',
  sourceLanguage: 'auto',
  targetLanguage: 'zh-TW',
  customApiUrl: '',
  customApiKey: '',
  useCustomProvider: false,
  hapticsEnabled: true,
  readingMode: 'translate',
  readingInstruction: '',
});

function oneOf<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function text(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

/**
 * A copy in which every known field holds a value of its kind: the display choices and the values
 * that go into service requests fall back to their defaults when they are not among their allowed
 * values, free texts and switches when they are of the wrong type. Unknown keys pass unchanged.
 */
export function normalizeSettings(settings: Partial<ReaderSettings> | Record<string, unknown>): ReaderSettings {
  const s = settings as Record<string, unknown>;
  const d = defaultSettings;
  return {
    ...s,
    theme: oneOf(THEMES, s.theme, d.theme),
    fontSize: oneOf(FONT_SIZES, s.fontSize, d.fontSize),
    lineHeight: oneOf(LINE_HEIGHTS, s.lineHeight, d.lineHeight),
    readingWidth: oneOf(READING_WIDTHS, s.readingWidth, d.readingWidth),
    translationStyle: text(s.translationStyle, d.translationStyle),
    academicDomain: oneOf(academicDomains, s.academicDomain, d.academicDomain),
    sourceLanguage: oneOf(sourceLanguages, s.sourceLanguage, d.sourceLanguage),
    targetLanguage: oneOf(targetLanguages, s.targetLanguage, d.targetLanguage),
    customApiUrl: text(s.customApiUrl, d.customApiUrl),
    customApiKey: d.customApiKey,
    useCustomProvider: flag(s.useCustomProvider, d.useCustomProvider),
    hapticsEnabled: flag(s.hapticsEnabled, d.hapticsEnabled),
    readingMode: oneOf(READING_MODES, s.readingMode, d.readingMode),
    readingInstruction: text(s.readingInstruction, d.readingInstruction),
  };
}

/** The stored settings over the defaults, normalised. Never fails: any problem gives the defaults. */
export function loadStoredSettings(): ReaderSettings {
  try {
    const stored = readStoredValue(userSettingsKey);
    if (stored === undefined) return { ...defaultSettings };
    const parsed: unknown = JSON.parse(stored);
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return { ...defaultSettings };
    return normalizeSettings({ ...defaultSettings, ...(parsed as Record<string, unknown>) });
  } catch {
    return { ...defaultSettings };
  }
}

export function saveStoredSettings(settings: ReaderSettings): void {
  try {
    const { customApiKey: _secret, ...persisted } = settings;
    writeStoredValue(userSettingsKey, JSON.stringify(persisted));
  } catch (error) {
    console.warn('Failed to save settings to localStorage', error);
  }
}

export const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function'
    ? window.matchMedia(DARK_SCHEME_QUERY).matches
    : false;
}

export function resolveTheme(theme: ThemeSetting): ResolvedTheme {
  if (theme !== 'auto') return theme;
  return systemPrefersDark() ? 'night' : 'studio';
}

/** Sets the four attributes of the root element that the stylesheet's tokens follow. */
export function applyThemeAndFont(settings: Partial<ReaderSettings> | Record<string, unknown>): void {
  const normalized = normalizeSettings(settings);
  const root = document.documentElement;
  root.setAttribute('data-theme', resolveTheme(normalized.theme));
  root.setAttribute('data-font-size', normalized.fontSize);
  root.setAttribute('data-line-height', normalized.lineHeight);
  root.setAttribute('data-reading-width', normalized.readingWidth);
  followHeaderColour(root);
}

/**
 * The window's own chrome (the desktop shell's title buttons, which float over the header) learns
 * the header's colour from the page's theme-color, so that it can draw itself for a light or a
 * dark header. It follows every later change of the root's theme, however it is made.
 */
let headerColourFollowed = false;

function followHeaderColour(root: HTMLElement): void {
  showHeaderColour(root);
  if (headerColourFollowed || typeof MutationObserver === 'undefined') return;
  headerColourFollowed = true;
  new MutationObserver(() => showHeaderColour(root)).observe(root, { attributes: true, attributeFilter: ['data-theme'] });
}

function showHeaderColour(root: HTMLElement): void {
  const meta = document.querySelector('meta[name="theme-color"]');
  const colour = getComputedStyle(root).getPropertyValue('--surface').trim();
  if (meta && colour && meta.getAttribute('content') !== colour) meta.setAttribute('content', colour);
}

/**
 * Re-applies the stored settings whenever the system's colour scheme changes while the stored
 * theme is "auto". Returns the stop operation.
 */
export function followSystemColorScheme(): () => void {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return () => {};
  const query = window.matchMedia(DARK_SCHEME_QUERY);
  const onChange = () => {
    const settings = loadStoredSettings();
    if (settings.theme === 'auto') applyThemeAndFont(settings);
  };
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
