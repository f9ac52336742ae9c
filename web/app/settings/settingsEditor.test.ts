import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings, type ReaderSettings } from '../readerSettings';
import { createSettingsEditor, INSTRUCTION_IDLE_MS } from './settingsEditor';

function editor() {
  const saved: ReaderSettings[] = [];
  const reported: ReaderSettings[] = [];
  const applied: ReaderSettings[] = [];
  const instance = createSettingsEditor({ ...defaultSettings, readingMode: 'expand' }, {
    save: (settings) => saved.push(settings),
    apply: (settings) => applied.push(settings),
    report: (settings) => reported.push(settings),
  });
  const typeAll = (text: string) => [...text].forEach((_, n) => instance.typeInstruction(text.slice(0, n + 1)));
  return { instance, saved, reported, applied, typeAll };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('settings editor', () => {
  it('stores, applies and reports a choice at once', () => {
    const { instance, saved, reported, applied } = editor();
    instance.choose('theme', 'night');
    expect(saved.map((s) => s.theme)).toEqual(['night']);
    expect(applied.map((s) => s.theme)).toEqual(['night']);
    expect(reported.map((s) => s.theme)).toEqual(['night']);
  });

  it('stores every keystroke of the instruction and reports once, 800 ms after the last', () => {
    const { instance, saved, reported, typeAll } = editor();
    typeAll('用高中生聽得懂的話解釋');
    expect(saved).toHaveLength(11);
    vi.advanceTimersByTime(INSTRUCTION_IDLE_MS - 1);
    expect(reported).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(reported.map((s) => s.readingInstruction)).toEqual(['用高中生聽得懂的話解釋']);
    instance.commitInstruction();
    instance.close();
    expect(reported).toHaveLength(1);
  });

  it.each<[string, (e: ReturnType<typeof createSettingsEditor>) => void]>([
    ['blur or Enter', (e) => e.commitInstruction()],
    ['closing', (e) => e.close()],
  ])('reports a pending instruction on %s', (_, finish) => {
    const { instance, reported, typeAll } = editor();
    typeAll('簡單');
    finish(instance);
    expect(reported.map((s) => s.readingInstruction)).toEqual(['簡單']);
    vi.advanceTimersByTime(INSTRUCTION_IDLE_MS * 2);
    expect(reported).toHaveLength(1);
  });

  it('never reports in the middle of a composition, except when the sheet closes', () => {
    const { instance, reported, saved } = editor();
    instance.compositionStart();
    instance.typeInstruction('j');
    instance.typeInstruction('ㄐ');
    vi.advanceTimersByTime(INSTRUCTION_IDLE_MS * 3);
    instance.commitInstruction();
    expect(reported).toEqual([]);
    instance.compositionEnd('解');
    expect(saved.at(-1)!.readingInstruction).toBe('解');
    vi.advanceTimersByTime(INSTRUCTION_IDLE_MS);
    expect(reported.map((s) => s.readingInstruction)).toEqual(['解']);
    instance.compositionStart();
    instance.typeInstruction('解釋');
    instance.close();
    expect(reported.map((s) => s.readingInstruction)).toEqual(['解', '解釋']);
  });

  it('a choice made while the instruction is pending reports both at once and nothing later', () => {
    const { instance, reported, typeAll } = editor();
    typeAll('白話');
    instance.choose('readingMode', 'translate');
    vi.advanceTimersByTime(INSTRUCTION_IDLE_MS);
    expect(reported).toEqual([expect.objectContaining({ readingMode: 'translate', readingInstruction: '白話' })]);
  });

  it('reopening starts from the given record and drops what was pending', () => {
    const { instance, reported, typeAll } = editor();
    typeAll('abc');
    instance.open({ ...defaultSettings });
    vi.advanceTimersByTime(INSTRUCTION_IDLE_MS);
    expect(reported).toEqual([]);
    expect(instance.current.readingInstruction).toBe('');
  });
});
