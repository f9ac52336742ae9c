// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { createReadAloudController, type ReadAloudState } from './readAloudController';
import { bindReadAloudLifecycle } from './readAloudLifecycle';
import type { SpeechDriver, SpeechRequest } from './speechDriver';
import type { SpeechVoice } from './voices';

const zhVoice: SpeechVoice = { default: true, lang: 'zh-TW', localService: true, name: 'zh', voiceURI: '' };

/** A driver whose utterances end or fail when the test says so. */
function scriptedDriver(voices: SpeechVoice[] = [zhVoice]) {
  const spoken: (SpeechRequest & { finish(): void; fail(error: unknown): void })[] = [];
  const calls: string[] = [];
  const driver: SpeechDriver = {
    kind: 'web',
    getSupportedVoices: vi.fn(async () => voices),
    speak: vi.fn(
      (request: SpeechRequest) =>
        new Promise<void>((resolve, reject) => {
          calls.push(`speak ${request.text}`);
          spoken.push({ ...request, finish: resolve, fail: reject });
        }),
    ),
    stop: vi.fn(async () => {
      calls.push('stop');
    }),
  };
  return { driver, spoken, calls };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function watch(controller: ReturnType<typeof createReadAloudController>) {
  const states: ReadAloudState[] = [];
  controller.subscribe((state) => states.push(state));
  const statuses = () => states.map((state) => `${state.status}:${state.currentParagraphId ?? '-'}:${state.currentChunkIndex ?? '-'}`);
  return { states, statuses };
}

const paragraphs = [
  { id: 'p1', text: 'aaa bbb ccc ddd' },
  { id: 'p2', text: 'short' },
];

function setUp(voices?: SpeechVoice[]) {
  const scripted = scriptedDriver(voices);
  const controller = createReadAloudController({ paragraphs, language: 'zh-TW', driver: scripted.driver, maxChars: 4 });
  return { ...scripted, controller, ...watch(controller) };
}

describe('the read-aloud controller', () => {
  it('speaks the chunks of one paragraph in order, then rests with the paragraph kept', async () => {
    const { controller, spoken, statuses, states } = setUp();
    const playing = controller.play();
    await settle();
    for (let index = 0; index < 4; index += 1) {
      expect(spoken[index]).toMatchObject({ language: 'zh-TW', rate: 1, voice: 0 });
      spoken[index].finish();
      await settle();
    }
    await playing;
    expect(spoken.map((request) => request.text)).toEqual(['aaa ', 'bbb ', 'ccc ', 'ddd']);
    expect(statuses()).toEqual(['idle:-:-', 'preparing:p1:0', 'speaking:p1:0', 'speaking:p1:1', 'speaking:p1:2', 'speaking:p1:3', 'idle:p1:-']);
    expect(states.at(-1)).toMatchObject({ totalChunks: 4, error: null });
  });

  it('pauses in the third chunk and resumes from the first', async () => {
    const { controller, spoken, statuses } = setUp();
    void controller.play('p1');
    await settle();
    spoken[0].finish();
    await settle();
    spoken[1].finish();
    await settle();
    await controller.pause();
    spoken[2].finish();
    await settle();
    expect(statuses().slice(-2)).toEqual(['speaking:p1:2', 'paused:p1:0']);
    expect(spoken).toHaveLength(3);
    void controller.resume();
    await settle();
    expect(statuses().slice(-2)).toEqual(['preparing:p1:0', 'speaking:p1:0']);
    expect(spoken.at(-1)!.text).toBe('aaa ');
  });

  it('restarts at a new rate while speaking and only stores it while idle', async () => {
    const { controller, spoken, statuses } = setUp();
    await controller.setRate(1.25);
    expect(controller.getState()).toMatchObject({ status: 'idle', rate: 1.25 });
    expect(spoken).toHaveLength(0);
    void controller.play('p2');
    await settle();
    void controller.setRate(0.75);
    await settle();
    expect(spoken.map((request) => [request.text, request.rate])).toEqual([
      ['shor', 1.25],
      ['shor', 0.75],
    ]);
    spoken[0].fail(new Error('interrupted'));
    await settle();
    expect(statuses().slice(-2)).toEqual(['preparing:p2:0', 'speaking:p2:0']);
    await expect(controller.setRate(2)).rejects.toThrow(new RangeError('Unsupported reader speech rate: 2'));
  });

  it('ignores the failures and endings of an older generation', async () => {
    const { controller, spoken } = setUp();
    void controller.play('p1');
    await settle();
    void controller.play('p2');
    await settle();
    spoken[0].fail(new Error('synthesis-failed'));
    spoken[0].finish();
    await settle();
    expect(controller.getState()).toMatchObject({ status: 'speaking', currentParagraphId: 'p2', currentChunkIndex: 0, error: null });
    expect(spoken.map((request) => request.text)).toEqual(['aaa ', 'shor']);
  });

  it.each([
    ['no local voice', [{ ...zhVoice, localService: false }], 'local-voice-unavailable', '目前沒有可用的本機zh-TW語音。請在裝置語音設定安裝語音後再試。'],
    ['an engine failure', [zhVoice], 'failed', '朗讀暫時失敗，請再試一次。'],
  ])('fails with %s, keeping the paragraph', async (_name, voices, code, message) => {
    const { controller, spoken } = setUp(voices);
    const playing = controller.play('p2');
    await settle();
    spoken[0]?.fail({ error: 'synthesis-failed' });
    await playing;
    expect(controller.getState()).toMatchObject({ status: 'error', currentParagraphId: 'p2', error: { code, message } });
  });

  it('fails to play without paragraphs', async () => {
    const { driver } = scriptedDriver();
    const controller = createReadAloudController({ paragraphs: [{ id: ' ', text: 'x' }], language: 'zh-TW', driver });
    await controller.play();
    expect(controller.getState()).toMatchObject({ status: 'error', currentParagraphId: null, error: { code: 'failed', message: '目前沒有可朗讀的段落。' } });
    expect(driver.speak).not.toHaveBeenCalled();
  });

  it('chains driver stops: each waits for the one before', async () => {
    let release!: () => void;
    const order: string[] = [];
    const { driver } = scriptedDriver();
    driver.stop = vi
      .fn()
      .mockImplementationOnce(() => new Promise<void>((resolve) => (release = () => (order.push('first'), resolve()))))
      .mockImplementation(async () => {
        order.push('next');
      });
    const controller = createReadAloudController({ paragraphs, language: 'zh-TW', driver });
    void controller.stop();
    const second = controller.stop();
    await settle();
    expect(order).toEqual([]);
    release();
    await second;
    expect(order).toEqual(['first', 'next']);
  });

  it('stops and forgets the paragraph when the document becomes hidden', async () => {
    const { controller, spoken, calls } = setUp();
    const unbind = bindReadAloudLifecycle(controller);
    void controller.play('p1');
    await settle();
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    document.dispatchEvent(new Event('visibilitychange'));
    await settle();
    spoken[0].finish();
    await settle();
    expect(controller.getState()).toMatchObject({ status: 'idle', currentParagraphId: null, currentChunkIndex: null, totalChunks: 0 });
    expect(calls).toEqual(['stop', 'speak aaa ', 'stop']);
    unbind();
    visibility.mockRestore();
  });

  it('after close: no states, no listeners, no speech', async () => {
    const { controller, states, driver } = setUp();
    await controller.close();
    const seen = states.length;
    await controller.play();
    const late = vi.fn();
    controller.subscribe(late);
    expect(states).toHaveLength(seen);
    expect(late).not.toHaveBeenCalled();
    expect(driver.speak).not.toHaveBeenCalled();
    expect(driver.stop).toHaveBeenCalledTimes(1);
  });

  it('keeps speaking when the paragraph list is replaced', async () => {
    const { controller, spoken } = setUp();
    void controller.play('p2');
    await settle();
    controller.replaceParagraphs([...paragraphs, { id: 'p3', text: 'new' }]);
    spoken[0].finish();
    await settle();
    expect(controller.getState()).toMatchObject({ status: 'speaking', currentChunkIndex: 1 });
    expect(controller.paragraphs.map((paragraph) => paragraph.id)).toEqual(['p1', 'p2', 'p3']);
  });
});
