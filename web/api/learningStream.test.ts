// The streamed learning run against the stand-in service on loopback: real sockets, real chunks.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { ZodError } from 'zod';
import { listenOnLoopback, type LoopbackServer } from '../../tools/stand-in/loopbackServer';
import { createTranslationStandIn, faults, type StreamShape } from '../../tools/stand-in/translationStandIn';
import { AgentApiError, createAgentApiClient } from './agentApiClient';
import type { AgentLearningResult, LearningResponseSection } from '../store';
import { learningRequest } from './testing/agentFixtures';

const standIn = createTranslationStandIn();
let server: LoopbackServer;

beforeAll(async () => {
  server = await listenOnLoopback(standIn.handle);
});
afterAll(async () => {
  await server.close();
});
afterEach(() => {
  vi.useRealTimers();
  standIn.reset();
});

function client() {
  return createAgentApiClient({ baseURL: server.url, requireAccessToken: false });
}

function collector() {
  const seen: { index: number; section: LearningResponseSection }[] = [];
  return { seen, onSection: (section: LearningResponseSection, index: number) => seen.push({ index, section }) };
}

async function streamWith(shape: StreamShape, blocks = 4) {
  standIn.script({ endpoint: 'run' }, faults.stream(shape), 1);
  const { seen, onSection } = collector();
  const request = learningRequest(blocks);
  const outcome: { result?: AgentLearningResult; error?: unknown } = await client()
    .runLearningStream(request, onSection)
    .then((result) => ({ result }), (error: unknown) => ({ error }));
  return { seen, request, ...outcome };
}

describe('a streamed reply', () => {
  it.each<[string, StreamShape]>([
    ['whole lines', {}],
    ['UTF-8 characters split across chunks', { splitUtf8: true }],
    ['a last line without "\\n"', { noFinalNewline: true }],
    ['blank lines and lines of spaces', { blankLines: true }],
  ])('assembles the plain result from %s', async (_, shape) => {
    const plain = await client().runLearning(learningRequest(4));
    const { seen, request, result, error } = await streamWith(shape);
    expect(error).toBeUndefined();
    expect(seen.map((entry) => entry.index)).toEqual([0, 1, 2, 3]);
    expect(result!.response.sections).toEqual(plain.response.sections);
    expect(result!.response.sections.map((section) => section.body).join('')).not.toContain('\uFFFD');
    expect(result!.response).toMatchObject({ taskId: request.taskId, verificationStatus: 'verified', verificationIssues: [], warnings: [] });
    expect(result).toMatchObject({ provider: 'stand-in', model: 'stand-in-translator', promptVersion: 'stand-in-1' });
    expect(standIn.requests.at(-1)).toMatchObject({ accept: 'text/x-ndjson', requestId: request.taskId });
  });

  it('hands on each section before the next line is written', async () => {
    const hold = standIn.hold({ endpoint: 'run', afterSections: 1 });
    const { seen, onSection } = collector();
    const outcome = client().runLearningStream(learningRequest(3), onSection);
    await hold.reached;
    await vi.waitFor(() => expect(seen.map((entry) => entry.index)).toEqual([0]));
    hold.release();
    const result = await outcome;
    expect(seen.map((entry) => entry.index)).toEqual([0, 1, 2]);
    expect(result.response.sections).toHaveLength(3);
  });

  it('still hands on every section in order when the service answers with plain JSON', async () => {
    const { seen, result } = await streamWith({ json: true }, 5);
    expect(seen.map((entry) => entry.index)).toEqual([0, 1, 2, 3, 4]);
    expect(seen.map((entry) => entry.section)).toEqual(result!.response.sections);
  });

  it('keeps the later of two sections with the same index', async () => {
    const { seen, result } = await streamWith({
      events: (events) => [...events.slice(0, -1), { ...events[2], body: 'later body' }, events.at(-1)!],
    });
    expect(seen.map((entry) => entry.index)).toEqual([0, 1, 2, 3, 0]);
    expect(result!.response.sections[0].body).toBe('later body');
    expect(result!.response.sections).toHaveLength(4);
  });

  it('passes on the schema’s own error for a gap in the section indexes', async () => {
    const { seen, error } = await streamWith({
      events: (events) => events.filter((event) => !(event.type === 'section' && event.index === 1)),
    });
    expect(seen.map((entry) => entry.index)).toEqual([0, 2, 3]);
    expect(error).toBeInstanceOf(ZodError);
  });

  it('fills the defaults the stream leaves out', async () => {
    const { result } = await streamWith({
      events: (events) =>
        events
          .filter((event) => ['section', 'done'].includes(event.type as string))
          .map((event) => (event.type === 'done' ? { type: 'done', provider: 'p', model: 'm' } : event))
          .concat([{ type: 'summary', text: 's' }, { type: 'meta', title: 't', mode: null }, { type: 'followUp', text: 'f' }, { type: 'unknown-kind' }]),
    });
    expect(result!.response).toMatchObject({ mode: 'guide', method: 'faithful-translation', title: 't', summary: 's', followUp: 'f', captionTranslations: [] });
    expect(result!.response.taskId).toMatch(/^[0-9a-f-]{36}$/);
    expect(result).toMatchObject({ provider: 'p', model: 'm', promptVersion: 'unknown' });
    expect(result!.inputTokens).toBeUndefined();
  });
});

describe('a stream that fails', () => {
  it.each<[string, StreamShape, { message: string; status?: number }, number[]]>([
    ['ends without "done"', { omitDone: true }, { message: 'AI 任務暫時無法完成。', status: 502 }, [0, 1, 2, 3]],
    ['sends an "error" event', { errorEvent: { afterSections: 2, message: '模型暫時無法使用。' } }, { message: '模型暫時無法使用。', status: 502 }, [0, 1]],
    ['sends an "error" event without message', { errorEvent: { afterSections: 0, message: '' } }, { message: 'AI 任務暫時無法完成。', status: 502 }, []],
    ['sends a line that is not JSON', { notJsonLine: { afterSections: 1 } }, { message: '無法連線到 Daduze RA，請確認本機服務已啟動。' }, [0]],
    ['drops the connection', { cutAfterSections: 2 }, { message: '無法連線到 Daduze RA，請確認本機服務已啟動。' }, [0, 1]],
    [
      'sends a section index outside 0 to 31',
      { events: (events) => events.map((event) => (event.type === 'section' && event.index === 1 ? { ...event, index: 32 } : event)) },
      { message: 'AI 回應格式不完整，這次內容不會顯示。', status: 502 },
      [0],
    ],
    [
      'sends a fractional section index',
      { events: (events) => events.map((event) => (event.type === 'section' && event.index === 0 ? { ...event, index: 0.5 } : event)) },
      { message: 'AI 回應格式不完整，這次內容不會顯示。', status: 502 },
      [],
    ],
    [
      'sends a section without evidence',
      { events: (events) => events.map((event) => (event.type === 'section' && event.index === 2 ? { ...event, evidence: [] } : event)) },
      { message: 'AI 回應格式不完整，這次內容不會顯示。', status: 502 },
      [0, 1],
    ],
    ['sends nothing at all', { events: () => [] }, { message: 'AI 任務暫時無法完成。', status: 502 }, []],
  ])('%s', async (_, shape, expected, delivered) => {
    const { seen, error } = await streamWith(shape);
    expect(error).toBeInstanceOf(AgentApiError);
    expect(error).toMatchObject(expected);
    if (expected.status === undefined) expect((error as AgentApiError).status).toBeUndefined();
    expect(seen.map((entry) => entry.index)).toEqual(delivered);
  });

  it('an invalid plain JSON answer is the format failure', async () => {
    standIn.script({ endpoint: 'run' }, faults.raw('{"response":{"sections":[]}}'), 1);
    await expect(client().runLearningStream(learningRequest(), () => {})).rejects.toMatchObject({
      status: 502,
      message: 'AI 回應格式不完整，這次內容不會顯示。',
    });
  });

  it('a failure of onSection ends the call', async () => {
    await expect(
      client().runLearningStream(learningRequest(), () => {
        throw new Error('view gone');
      }),
    ).rejects.toMatchObject({ message: '無法連線到 Daduze RA，請確認本機服務已啟動。' });
  });

  it('a failure status is mapped like the plain run', async () => {
    standIn.script({ endpoint: 'run' }, faults.busy('7'), 1);
    await expect(client().runLearningStream(learningRequest(), () => {})).rejects.toMatchObject({ status: 429, retryAfterSeconds: 7 });
  });

  it('the caller’s cancellation mid-stream stays the caller’s', async () => {
    const hold = standIn.hold({ endpoint: 'run', afterSections: 1 });
    const caller = new AbortController();
    const outcome = client().runLearningStream(learningRequest(), () => {}, { signal: caller.signal });
    await hold.reached;
    const reason = new DOMException('closed', 'AbortError');
    caller.abort(reason);
    await expect(outcome).rejects.toBe(reason);
  });

  it('a read that waits past 75 seconds gives 504 and cancels the reader', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    standIn.script({ endpoint: 'run' }, faults.stream({ stallAfterSections: 1 }), 1);
    const { seen, onSection } = collector();
    const outcome = client().runLearningStream(learningRequest(), onSection).catch((error: unknown) => error);
    await vi.waitFor(() => expect(seen).toHaveLength(1));
    await vi.advanceTimersByTimeAsync(74_999);
    expect(seen).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    const failure = await outcome;
    expect(failure).toBeInstanceOf(AgentApiError);
    expect(failure).toMatchObject({ status: 504, message: 'AI 整理逾時，這一頁稍後會再試。' });
    await vi.waitFor(() => expect(standIn.requests.at(-1)?.clientGone).toBe(true));
  });
});
