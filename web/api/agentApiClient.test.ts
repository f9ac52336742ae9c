import { afterEach, describe, expect, it, vi } from 'vitest';
import { learningStreamEvents } from '../../tools/stand-in/translationAnswers';
import { createTranslationStandIn, faults, type EndpointName } from '../../tools/stand-in/translationStandIn';
import {
  AgentApiError,
  ArticleCaptureError,
  createAgentApiClient,
  type AgentApiClient,
  type AgentApiClientOptions,
  type AgentFetcher,
} from './agentApiClient';
import { agentTimeouts, type AgentEndpointKey } from './agentTimeouts';
import { blockId, fixtureDocumentId, learningRequest } from './testing/agentFixtures';

const hosted = 'https://agent.quillmere.test';

function setup(options: Partial<AgentApiClientOptions> = {}, standInOptions = {}) {
  const standIn = createTranslationStandIn(standInOptions);
  const client = createAgentApiClient({
    baseURL: hosted,
    getAccessToken: async () => 'token-alice',
    fetcher: standIn.fetch,
    ...options,
  });
  return { standIn, client };
}

const studyRequest = () => ({
  taskId: crypto.randomUUID(),
  mode: 'study' as const,
  scope: { kind: 'chapter' as const, documentId: fixtureDocumentId, label: 'Contracts', pageStart: 0, pageEnd: 9, sectionId: 's1', anchorIds: [] },
  sections: [{ heading: 'Formation', body: 'An offer and its acceptance form a contract.' }, { body: 'Consideration must move from the promisee.' }],
});
const layoutRequest = () => ({
  pageIndex: 4,
  imageBase64: 'AAAA',
  blocks: [
    { id: blockId(1), kind: 'paragraph', text: 'Plain text.' },
    { id: blockId(2), kind: 'caption', text: 'Table 2. Remedies' },
  ],
});
const ocrRequest = () => ({ documentId: fixtureDocumentId, pageIndex: 4, image: 'data:image/jpeg;base64,AAAA' });
const conceptMapRequest = () => {
  const { taskId, scope, blocks } = learningRequest(3);
  return { taskId, mode: 'visualize' as const, scope, blocks };
};
const outlineRequest = () => ({
  taskId: crypto.randomUUID(),
  documentId: fixtureDocumentId,
  titles: [{ id: 's1', title: 'Formation' }, { id: 's2', title: 'Remedies' }],
});

afterEach(() => {
  vi.useRealTimers();
});

describe('each endpoint with its time-out', () => {
  const calls: [AgentEndpointKey, string, (client: AgentApiClient) => Promise<unknown>][] = [
    ['article', 'POST /v1/article/import', (c) => c.importArticle('https://example.test/a')],
    ['health', 'GET /health', (c) => c.contract()],
    ['quota', 'GET /v1/user/quota', (c) => c.pageQuota()],
    ['layout', 'POST /v1/layout/analyze', (c) => c.analyzePageLayout(layoutRequest())],
    ['ocr', 'POST /v1/page/ocr', (c) => c.recognizePageText(ocrRequest())],
    ['outline', 'POST /v1/outline/translate', (c) => c.translateOutlineTitles(outlineRequest())],
    ['study', 'POST /v1/learning/study', (c) => c.runStudy(studyRequest())],
    ['visualize', 'POST /v1/learning/visualize', (c) => c.runConceptMap(conceptMapRequest())],
    ['run', 'POST /v1/learning/run', (c) => c.runLearning(learningRequest())],
    ['run', 'POST /v1/learning/run', (c) => c.runLearningStream(learningRequest(), () => {})],
  ];

  it.each(calls)('%s: %s', async (key, route, operation) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const sent: { route: string; signal: AbortSignal }[] = [];
    const fetcher: AgentFetcher = (input, init) => {
      const signal = init!.signal!;
      sent.push({ route: `${init?.method ?? 'GET'} ${new URL(String(input)).pathname}`, signal });
      return new Promise((_, reject) => signal.addEventListener('abort', () => reject(signal.reason)));
    };
    const client = createAgentApiClient({ baseURL: hosted, getAccessToken: async () => 't', fetcher });
    const outcome = operation(client).catch(() => undefined);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent.map((entry) => entry.route)).toEqual([route]);
    await vi.advanceTimersByTimeAsync(agentTimeouts[key] - 1);
    expect(sent[0].signal.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent[0].signal.aborted).toBe(true);
    await outcome;
  });

  it('has the fixed values', () => {
    expect(Object.values(agentTimeouts)).toEqual([20_000, 5_000, 8_000, 90_000, 120_000, 120_000, 180_000, 180_000, 420_000]);
  });

  it('pageQuota uses the caller signal alone when one is given', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let seen: AbortSignal | undefined;
    const fetcher: AgentFetcher = (_, init) => {
      seen = init!.signal!;
      return new Promise((_, reject) => seen!.addEventListener('abort', () => reject(seen!.reason)));
    };
    const client = createAgentApiClient({ baseURL: hosted, getAccessToken: async () => 't', fetcher });
    const caller = new AbortController();
    const usage = client.pageQuota({ signal: caller.signal });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(seen!.aborted).toBe(false);
    caller.abort();
    await expect(usage).resolves.toBeNull();
  });
});

describe('the token rule', () => {
  it('sends nothing without a token when one is required', async () => {
    const { standIn, client } = setup({ getAccessToken: async () => null });
    const learning = client.runLearning(learningRequest());
    await expect(learning).rejects.toBeInstanceOf(AgentApiError);
    await expect(learning).rejects.toMatchObject({ status: 401, message: '登入後才能使用雲端 AI。' });
    await expect(client.runLearningStream(learningRequest(), () => {})).rejects.toMatchObject({ status: 401 });
    await expect(client.runStudy(studyRequest())).rejects.toMatchObject({ status: 401, message: '登入後才能使用雲端 AI。' });
    await expect(client.runConceptMap(conceptMapRequest())).rejects.toMatchObject({ status: 401 });
    await expect(client.importArticle('https://example.test/a')).rejects.toMatchObject({
      status: 401,
      message: '登入後可匯入文章連結，也可以直接貼上原文。',
    });
    await expect(client.analyzePageLayout(layoutRequest())).rejects.toMatchObject({ status: 401 });
    await expect(client.pageQuota()).resolves.toBeNull();
    await expect(client.translateOutlineTitles(outlineRequest())).resolves.toBeNull();
    await expect(client.recognizePageText(ocrRequest())).rejects.toMatchObject({ status: 401 });
    expect(standIn.requests).toEqual([]);
  });

  it.each([
    ['a missing provider', undefined],
    ['an empty token', async () => ''],
    ['a failing provider', async () => Promise.reject(new Error('refresh failed'))],
  ])('counts %s as no token', async (_, getAccessToken) => {
    const { standIn, client } = setup({ getAccessToken });
    await expect(client.runLearning(learningRequest())).rejects.toMatchObject({ status: 401 });
    expect(standIn.requests).toEqual([]);
  });

  it('sends the bearer token and the request id to the hosted service', async () => {
    const { standIn, client } = setup();
    const request = learningRequest();
    await client.runLearning(request);
    expect(standIn.requests[0]).toMatchObject({ authorization: 'Bearer token-alice', requestId: request.taskId, account: 'token-alice' });
  });

  it('sends no Authorization when the token is not required and there is none', async () => {
    const { standIn, client } = setup({ requireAccessToken: false, getAccessToken: async () => undefined });
    await client.runLearning(learningRequest());
    expect(standIn.requests[0].authorization).toBeNull();
  });

  it('never sends the token to the local development endpoint', async () => {
    const { standIn, client } = setup({ baseURL: 'http://127.0.0.1:7324', requireAccessToken: false });
    await client.runLearning(learningRequest());
    await client.pageQuota();
    expect(standIn.requests.map((entry) => entry.authorization)).toEqual([null, null]);
  });
});

describe('addresses', () => {
  it.each([hosted, `${hosted}/`])('%s gives the same request address', async (baseURL) => {
    const seen: string[] = [];
    const standIn = createTranslationStandIn();
    const fetcher: AgentFetcher = (input, init) => {
      seen.push(String(input));
      return standIn.fetch(input, init);
    };
    const client = createAgentApiClient({ baseURL, getAccessToken: async () => 't', fetcher });
    await client.runLearning(learningRequest());
    await client.contract();
    expect(seen).toEqual([`${hosted}/v1/learning/run`, `${hosted}/health`]);
  });
});

describe('failed answers', () => {
  it.each([
    [400, '請求格式或閱讀範圍無效。'],
    [401, '登入後才能使用雲端 AI。'],
    [402, '本月可翻譯的頁數已用完，下個月會重新計算。'],
    [403, 'AI 任務暫時無法完成。'],
    [413, '請求內容過大，請縮小範圍後再試。'],
    [422, '這次回答無法可靠對應原文，請縮小範圍後再試。'],
    [429, 'AI 服務忙碌中，這一頁稍後會再試。'],
    [500, 'AI 任務暫時無法完成。'],
    [503, 'AI 服務尚未完成設定。'],
  ])('status %i', async (status, message) => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'run' }, { kind: 'raw', status, body: 'not json', contentType: 'text/plain' });
    const failure = await client.runLearning(learningRequest()).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AgentApiError);
    expect(failure).toMatchObject({ status, message });
    expect((failure as AgentApiError).code).toBeUndefined();
  });

  it('402 with the allowance code keeps the server message and the usage', async () => {
    const { standIn, client } = setup();
    standIn.script(
      { endpoint: 'study' },
      faults.status(402, { error: 'page_allowance_exhausted', message: '本月 300 頁已用完。', usage: { allowance: 300, remaining: 0 } }),
    );
    await expect(client.runStudy(studyRequest())).rejects.toMatchObject({
      status: 402,
      message: '本月 300 頁已用完。',
      code: 'page_allowance_exhausted',
      usage: { allowance: 300, used: 300, remaining: 0, periodKey: '', periodEnd: '' },
    });
  });

  it('402 from the stand-in once the month’s pages are used up', async () => {
    const { standIn, client } = setup({}, { monthlyPageAllowance: 2, now: () => new Date('2026-12-12T10:00:00Z') });
    await client.runLearning(learningRequest(3, 0));
    await client.runLearning(learningRequest(3, 1));
    const failure = await client.runLearningStream(learningRequest(3, 2), () => {}).catch((error: unknown) => error);
    expect(failure).toMatchObject({
      status: 402,
      code: 'page_allowance_exhausted',
      usage: { allowance: 2, used: 2, remaining: 0, periodKey: '2026-12', periodEnd: '2027-01-01T00:00:00.000Z' },
    });
    await expect(client.pageQuota()).resolves.toMatchObject({ allowance: 2, used: 2, remaining: 0 });
    expect(standIn.usage('someone-else').remaining).toBe(2);
  });

  it.each([
    ['12', 12],
    ['1.5', 1.5],
    ['-4', undefined],
    ['Wed, 21 Oct 2026 07:28:00 GMT', undefined],
    // Fetch strips the blanks around a header value, so a header of blanks arrives empty.
    ['   ', undefined],
    [undefined, undefined],
  ])('429 with Retry-After %j', async (header, seconds) => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'run' }, faults.busy(header));
    const failure = (await client.runLearning(learningRequest()).catch((error: unknown) => error)) as AgentApiError;
    expect(failure.status).toBe(429);
    expect(failure.retryAfterSeconds).toBe(seconds);
  });

  it.each<[string, (client: AgentApiClient) => Promise<unknown>]>([
    ['runLearning', (c) => c.runLearning(learningRequest())],
    ['runStudy', (c) => c.runStudy(studyRequest())],
    ['runConceptMap', (c) => c.runConceptMap(conceptMapRequest())],
  ])('%s refuses a 2xx answer that fails its schema', async (_, operation) => {
    for (const body of ['{"response":{}}', 'not json', '[]']) {
      const { standIn, client } = setup();
      for (const endpoint of ['run', 'study', 'visualize'] as const) standIn.script({ endpoint }, faults.raw(body));
      await expect(operation(client)).rejects.toMatchObject({ status: 502, message: 'AI 回應格式不完整，這次內容不會顯示。' });
    }
  });

  it.each<[string, (client: AgentApiClient) => Promise<unknown>]>([
    ['runLearning', (c) => c.runLearning(learningRequest())],
    ['runLearningStream', (c) => c.runLearningStream(learningRequest(), () => {})],
  ])('%s refuses a valid answer padded past 32 MiB', async (name, operation) => {
    const { standIn, client } = setup();
    const answer = await client.runLearning(learningRequest());
    const streamed = name === 'runLearningStream';
    const text = streamed ? learningStreamEvents(answer as Parameters<typeof learningStreamEvents>[0]).map((event) => JSON.stringify(event)).join('\n') : JSON.stringify(answer);
    const contentType = streamed ? 'text/x-ndjson' : 'application/json';
    standIn.script({ endpoint: 'run' }, faults.raw(`${text}\n${' '.repeat(1024)}\n`, contentType), 1);
    await expect(operation(client)).resolves.toMatchObject({ response: { taskId: answer.response.taskId } });
    standIn.script({ endpoint: 'run' }, faults.raw(`${text}\n${' '.repeat(32 * 1024 * 1024)}\n`, contentType), 1);
    await expect(operation(client)).rejects.toMatchObject({ status: 502, message: 'AI 回應格式不完整，這次內容不會顯示。' });
  });

  it('a connection failure has no status', async () => {
    const client = createAgentApiClient({
      baseURL: hosted,
      getAccessToken: async () => 't',
      fetcher: () => Promise.reject(new TypeError('fetch failed')),
    });
    const failure = await client.runStudy(studyRequest()).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AgentApiError);
    expect(failure).toMatchObject({ message: '無法連線到 Daduze RA，請確認本機服務已啟動。' });
    expect((failure as AgentApiError).status).toBeUndefined();
  });
});

describe('cancellation', () => {
  it.each<[string, (client: AgentApiClient, signal: AbortSignal) => Promise<unknown>]>([
    ['runLearning', (c, signal) => c.runLearning(learningRequest(), { signal })],
    ['runLearningStream', (c, signal) => c.runLearningStream(learningRequest(), () => {}, { signal })],
    ['runStudy', (c, signal) => c.runStudy(studyRequest(), { signal })],
    ['importArticle', (c, signal) => c.importArticle('https://example.test/a', { signal })],
    ['recognizePageText', (c, signal) => c.recognizePageText(ocrRequest(), { signal })],
    ['analyzePageLayout', (c, signal) => c.analyzePageLayout(layoutRequest(), { signal })],
  ])('%s: the caller’s cancellation stays the caller’s', async (name, operation) => {
    const { standIn, client } = setup();
    const endpoint = ({ runLearning: 'run', runLearningStream: 'run', runStudy: 'study', importArticle: 'article', recognizePageText: 'ocr', analyzePageLayout: 'layout' } as Record<string, EndpointName>)[name];
    const hold = standIn.hold({ endpoint });
    const caller = new AbortController();
    const outcome = operation(client, caller.signal);
    await hold.reached;
    const reason = new DOMException('The reader closed the book', 'AbortError');
    caller.abort(reason);
    await expect(outcome).rejects.toBe(reason);
  });

  it.each<[string, (client: AgentApiClient) => Promise<unknown>, number, string]>([
    ['runLearning', (c) => c.runLearning(learningRequest()), 420_000, 'AI 整理逾時，這一頁稍後會再試。'],
    ['runLearningStream', (c) => c.runLearningStream(learningRequest(), () => {}), 420_000, 'AI 整理逾時，這一頁稍後會再試。'],
    ['runStudy', (c) => c.runStudy(studyRequest()), 180_000, 'AI 整理逾時，稍後會再試。'],
    ['runConceptMap', (c) => c.runConceptMap(conceptMapRequest()), 180_000, 'AI 整理逾時，稍後會再試。'],
    ['analyzePageLayout', (c) => c.analyzePageLayout(layoutRequest()), 90_000, 'AI 整理逾時，稍後會再試。'],
  ])('%s: the client’s own time-out gives 504', async (_, operation, ms, message) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { standIn, client } = setup();
    for (const endpoint of ['run', 'study', 'visualize', 'layout'] as const) standIn.script({ endpoint }, faults.silence());
    const outcome = operation(client).catch((error: unknown) => error);
    await vi.advanceTimersByTimeAsync(ms);
    const failure = await outcome;
    expect(failure).toBeInstanceOf(AgentApiError);
    expect(failure).toMatchObject({ status: 504, message });
  });
});

describe('contract', () => {
  it('asks /health once per client', async () => {
    const { standIn, client } = setup();
    const first = await client.contract();
    const second = await client.contract();
    expect(first).toEqual({ promptVersion: 'stand-in-1', model: 'stand-in-translator' });
    expect(second).toBe(first);
    const other = createAgentApiClient({ baseURL: hosted, fetcher: standIn.fetch });
    await other.contract();
    expect(standIn.requests.filter((entry) => entry.path === '/health')).toHaveLength(2);
    expect(standIn.requests[0].authorization).toBeNull();
  });

  it('asks again when told to refresh, and reads how long the answer holds', async () => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'health' }, faults.status(503), 1);
    expect(await client.contract()).toBeNull();
    standIn.script({ endpoint: 'health' }, faults.raw('{"promptVersion":"p2","model":"m2"}', 'application/json', 200, { 'Cache-Control': 'private, max-age=120' }), 1);
    expect(await client.contract({ refresh: true })).toEqual({ promptVersion: 'p2', model: 'm2', maxAgeSeconds: 120 });
    expect(standIn.requests.filter((entry) => entry.path === '/health')).toHaveLength(2);
  });

  it.each([
    ['a failure status', faults.status(500)],
    ['a body that is not JSON', faults.raw('<html>')],
    ['an empty model', faults.raw('{"promptVersion":"p1","model":""}')],
    ['no prompt version', faults.raw('{"model":"m1"}')],
  ])('is null for %s, also on the next call', async (_, fault) => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'health' }, fault);
    expect(await client.contract()).toBeNull();
    expect(await client.contract()).toBeNull();
    expect(standIn.requests).toHaveLength(1);
  });
});

describe('answers of the stand-in pass the client', () => {
  it('every operation gets a validated answer derived from its request', async () => {
    const { client } = setup();
    const request = learningRequest(5);
    const learning = await client.runLearning(request);
    const evidence = learning.response.sections.flatMap((section) => section.evidence);
    expect(evidence.map((entry) => entry.blockId)).toEqual(request.blocks.map((block) => block.blockId));
    expect(evidence.map((entry) => entry.excerpt)).toEqual(request.blocks.map((block) => block.text));
    expect(learning.response.captionTranslations.map((entry) => entry.blockId)).toEqual([blockId(4)]);

    const study = await client.runStudy(studyRequest());
    expect(study.response.quiz.length).toBeGreaterThanOrEqual(4);
    const map = await client.runConceptMap(conceptMapRequest());
    expect(new Set(map.response.nodes.flatMap((node) => node.sourceBlockIds))).toEqual(new Set(conceptMapRequest().blocks.map((b) => b.blockId)));
    const layout = await client.analyzePageLayout(layoutRequest());
    expect(layout).toEqual({
      pageIndex: 4,
      figures: [{ figureLabel: 'Table 2', kind: 'table', anchorBlockId: blockId(2), captionBlockId: blockId(2), confidence: 0.9 }],
    });
    expect(await client.recognizePageText(ocrRequest())).toHaveLength(2);
    const outline = await client.translateOutlineTitles(outlineRequest());
    expect(outline?.titles.map((title) => title.id)).toEqual(['s1', 's2']);
    const article = await client.importArticle('https://example.test/a');
    expect(article).toMatchObject({ url: 'https://example.test/a', contentType: 'text/html; charset=utf-8' });
    expect(await client.pageQuota()).toMatchObject({ allowance: 300, used: 1, remaining: 299 });
  });
});

describe('degrading operations', () => {
  it.each([
    ['a failure status', faults.status(500)],
    ['an invalid answer', faults.raw('{"pageIndex":-1}')],
  ])('give their empty value for %s', async (_, fault) => {
    const { standIn, client } = setup();
    for (const endpoint of ['quota', 'outline'] as const) standIn.script({ endpoint }, fault);
    await expect(client.pageQuota()).resolves.toBeNull();
    await expect(client.translateOutlineTitles(outlineRequest())).resolves.toBeNull();
  });

  it.each([
    ['a failure status', faults.status(503), { status: 503 }],
    ['an answer that fails its schema', faults.raw('{"pageIndex":4,"lines":[{"text":"x"}]}'), { status: 502 }],
    ['a body that is not JSON', faults.raw('<html>'), { status: 502 }],
  ])('recognizePageText reports %s as a failure, never as a page without lines', async (_, fault, expected) => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'ocr' }, fault);
    await expect(client.recognizePageText(ocrRequest())).rejects.toMatchObject({ name: 'AgentApiError', ...expected });
  });

  it('recognizePageText reports a transport failure as the service being out of reach', async () => {
    const offline = createAgentApiClient({ baseURL: hosted, getAccessToken: async () => 't', fetcher: () => Promise.reject(new TypeError('fetch failed')) });
    const failure = await offline.recognizePageText(ocrRequest()).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AgentApiError);
    expect(failure).toMatchObject({ status: undefined });
  });

  it.each([
    ['a failure status', faults.status(500), { status: 500, message: 'AI 任務暫時無法完成。' }],
    ['an invalid answer', faults.raw('{"pageIndex":4,"figures":[{"figureLabel":" "}]}'), { status: 502 }],
  ])('analyzePageLayout reports %s as a failure, never as an empty layout', async (_, fault, expected) => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'layout' }, fault);
    await expect(client.analyzePageLayout(layoutRequest())).rejects.toMatchObject(expected);
  });
});

describe('importArticle', () => {
  it.each([
    ['html of 2,000,001 characters', { url: 'u', capturedAt: 't', html: 'x'.repeat(2_000_001), contentType: 'text/html' }],
    ['a missing content type', { url: 'u', capturedAt: 't', html: '<p>' }],
    ['a list', []],
  ])('refuses %s with a plain error', async (_, body) => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'article' }, faults.raw(JSON.stringify(body)));
    const failure = await client.importArticle('https://example.test/a').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ArticleCaptureError);
    expect(failure).not.toBeInstanceOf(AgentApiError);
    expect((failure as Error).message).toBe('文章來源回應無效，請改貼原文。');
  });

  it('accepts html of exactly 2,000,000 characters; a failure status has its own text', async () => {
    const { standIn, client } = setup();
    standIn.script({ endpoint: 'article' }, faults.raw(JSON.stringify({ url: 'u', capturedAt: 't', html: 'x'.repeat(2_000_000), contentType: 'text/html' })), 1);
    await expect(client.importArticle('https://example.test/a')).resolves.toMatchObject({ url: 'u' });
    standIn.script({ endpoint: 'article' }, faults.status(404));
    await expect(client.importArticle('https://example.test/a')).rejects.toMatchObject({ status: 404, message: '文章連結暫時無法匯入，請改貼原文。' });
  });
});
