import { describe, expect, it, vi } from 'vitest';
import { createSpeechDriver, type SpeechEngine } from './speechDriver';

class FakeUtterance {
  voice: unknown = null;
  lang = '';
  rate = 1;
  pitch = 1;
  volume = 1;
  onend: (() => void) | null = null;
  onerror: ((event: { error: string }) => void) | null = null;
  constructor(readonly text: string) {}
}

function fakeEngine(initial: object[], { outcome = 'end' }: { outcome?: 'end' | string } = {}) {
  let voices = initial;
  const events = new EventTarget();
  const spoken: FakeUtterance[] = [];
  const synthesis = {
    speaking: false,
    pending: false,
    getVoices: () => voices,
    cancel: vi.fn(),
    speak: (utterance: FakeUtterance) => {
      spoken.push(utterance);
      queueMicrotask(() => (outcome === 'end' ? utterance.onend?.() : utterance.onerror?.({ error: outcome })));
    },
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
  };
  const engine = { synthesis, Utterance: FakeUtterance } as unknown as SpeechEngine;
  const announce = (next: object[]) => {
    voices = next;
    events.dispatchEvent(new Event('voiceschanged'));
  };
  return { engine, spoken, synthesis, announce };
}

const kal = { name: 'kal', lang: 'en-US', localService: false, voiceURI: '', default: false };

describe('the web speech driver', () => {
  it.each([
    ['as the engine says', false, false],
    ['as on-device voices in the desktop window', true, true],
  ])('lists the voices %s', async (_name, voicesOnDevice, localService) => {
    const { engine } = fakeEngine([kal]);
    const driver = createSpeechDriver({ engine, voicesOnDevice });
    expect(driver.kind).toBe('web');
    expect(await driver.getSupportedVoices()).toEqual([{ ...kal, localService }]);
  });

  it('waits for voiceschanged when the list starts empty, and speaks with the listed voice object', async () => {
    const { engine, spoken, synthesis, announce } = fakeEngine([]);
    const driver = createSpeechDriver({ engine, voicesOnDevice: true, voicesWaitMs: 5_000 });
    const listing = driver.getSupportedVoices();
    const voice = { ...kal, name: 'slt' };
    announce([voice]);
    expect((await listing).map((entry) => entry.name)).toEqual(['slt']);
    announce([{ ...kal, name: 'late' }]);
    await driver.speak({ text: 'hello', language: 'en-US', rate: 42, voice: 0 });
    expect(synthesis.cancel).not.toHaveBeenCalled();
    synthesis.speaking = true;
    await driver.speak({ text: 'again', language: 'en-US', rate: 1, voice: 0 });
    expect(synthesis.cancel).toHaveBeenCalledTimes(1);
    expect(spoken[0]).toMatchObject({ text: 'hello', lang: 'en-US', rate: 1, pitch: 1, volume: 1 });
    expect(spoken[0].voice).toBe(voice);
  });

  it('gives up waiting for voices after the wait', async () => {
    vi.useFakeTimers();
    const driver = createSpeechDriver({ engine: fakeEngine([]).engine, voicesWaitMs: 1_000 });
    const listing = driver.getSupportedVoices();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(await listing).toEqual([]);
    vi.useRealTimers();
  });

  it.each([
    ['a failed synthesis', { engine: fakeEngine([kal], { outcome: 'synthesis-failed' }).engine }, 'failed'],
    ['no engine', { engine: undefined }, 'unsupported'],
  ])('fails with %s', async (_name, options, code) => {
    const driver = createSpeechDriver({ ...options, voicesOnDevice: false });
    await expect(driver.speak({ text: 'x', language: 'en-US', rate: 1, voice: 0 })).rejects.toMatchObject({ name: 'ReaderSpeechError', code });
  });
});
