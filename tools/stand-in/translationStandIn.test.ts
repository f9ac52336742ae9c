import { describe, expect, it } from 'vitest';
import { agentLearningResultSchema, agentOutlineTranslateResultSchema } from '../../web/store/records/learningSchemas';
import { agentStudyResultSchema } from '../../web/store/records/studySchemas';
import { agentConceptMapResultSchema } from '../../web/store/records/conceptMapSchemas';
import { blockId, learningRequest } from '../../web/api/testing/agentFixtures';
import { listenOnLoopback } from './loopbackServer';
import { createTranslationStandIn, faults, localDeveloperAccount } from './translationStandIn';

function post(standIn: ReturnType<typeof createTranslationStandIn>, path: string, body: unknown, headers: Record<string, string> = {}) {
  return standIn.fetch(`https://agent.test${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: typeof body === 'string' ? body : JSON.stringify(body),
  });
}

describe('answers derived from the request', () => {
  it('quote every block of a long page verbatim, in at most 32 sections', async () => {
    const standIn = createTranslationStandIn();
    const request = learningRequest(70);
    const result = agentLearningResultSchema.parse(await (await post(standIn, '/v1/learning/run', request)).json());
    expect(result.response.sections.length).toBeLessThanOrEqual(32);
    const evidence = result.response.sections.flatMap((section) => section.evidence);
    expect(evidence.map((entry) => [entry.blockId, entry.excerpt])).toEqual(request.blocks.map((block) => [block.blockId, block.text]));
  });

  it('give valid study material and contents titles', async () => {
    const standIn = createTranslationStandIn();
    const scope = { kind: 'chapter', documentId: learningRequest().scope.documentId, label: 'Ch', pageStart: 0, pageEnd: 3 };
    const study = await post(standIn, '/v1/learning/study', { taskId: crypto.randomUUID(), mode: 'study', scope, sections: [{ body: 'One.' }] });
    expect(agentStudyResultSchema.safeParse(await study.json()).success).toBe(true);
    const titles = Array.from({ length: 3 }, (_, n) => ({ id: `s${n}`, title: 'T'.repeat(300) }));
    const outline = await post(standIn, '/v1/outline/translate', { taskId: crypto.randomUUID(), documentId: scope.documentId, titles });
    expect(agentOutlineTranslateResultSchema.safeParse(await outline.json()).success).toBe(true);
  });

  it('render page runs, contents titles and concept-map labels through the translator it is given', async () => {
    const standIn = createTranslationStandIn({ translate: (text, target) => `${target}:${text.length}` });
    const request = learningRequest(2);
    const result = agentLearningResultSchema.parse(await (await post(standIn, '/v1/learning/run', request)).json());
    expect(result.response.sections.map((section) => section.body)).toEqual(request.blocks.map((block) => `zh-TW:${block.text.length}`));
    const titles = [{ id: 's0', title: 'Memory' }];
    const outline = await post(standIn, '/v1/outline/translate', { taskId: crypto.randomUUID(), documentId: request.scope.documentId, titles, targetLanguage: 'ja' });
    expect(agentOutlineTranslateResultSchema.parse(await outline.json()).titles).toEqual([{ id: 's0', title: 'ja:6' }]);
    const visualize = { taskId: crypto.randomUUID(), mode: 'visualize', scope: request.scope, blocks: request.blocks, targetLanguage: 'ja' };
    const map = agentConceptMapResultSchema.parse(await (await post(standIn, '/v1/learning/visualize', visualize)).json());
    expect(map.response.nodes.map((node) => node.label)).toEqual(request.blocks.map((block, k) => `ja:${block.text.length}（${k + 1}）`));
  });

  it.each([
    ['a body that is not JSON', '/v1/learning/run', '{', 400],
    ['a run without blocks', '/v1/learning/run', { ...learningRequest(), blocks: [] }, 400],
    ['a run of blank text', '/v1/learning/run', { ...learningRequest(1), blocks: [{ ...learningRequest(1).blocks[0], text: '  ' }] }, 422],
    ['an article address that is not http', '/v1/article/import', { url: 'file:///etc/passwd' }, 400],
    ['an unknown path', '/v1/nothing', {}, 404],
  ])('refuse %s', async (_, path, body, status) => {
    const response = await post(createTranslationStandIn(), path, body);
    expect(response.status).toBe(status);
    expect(await response.json()).toHaveProperty('error');
  });
});

describe('scripted faults and holds', () => {
  it('apply per endpoint, page and call', async () => {
    const standIn = createTranslationStandIn();
    standIn.script({ endpoint: 'run', page: 7 }, faults.status(503));
    standIn.script({ endpoint: 'run', call: 2 }, faults.status(500));
    const statuses = [];
    for (const page of [6, 6, 7, 6]) statuses.push((await post(standIn, '/v1/learning/run', learningRequest(2, page))).status);
    expect(statuses).toEqual([200, 500, 503, 200]);
    expect(standIn.requests.map((entry) => entry.call)).toEqual([1, 2, 3, 4]);
  });

  it('hold a reply until it is released', async () => {
    const standIn = createTranslationStandIn();
    const hold = standIn.hold({ endpoint: 'layout' });
    let answered = false;
    const reply = post(standIn, '/v1/layout/analyze', { pageIndex: 0, imageBase64: '', blocks: [{ id: blockId(1), text: 'Fig. 2 Growth' }] }).then((response) => {
      answered = true;
      return response.json();
    });
    await hold.reached;
    // A second reply of the same kind, taken after it and not held, has gone the same way to its end.
    expect((await post(standIn, '/v1/layout/analyze', { pageIndex: 1, imageBase64: '', blocks: [{ id: blockId(1), text: 'Fig. 3 Decline' }] })).status).toBe(200);
    expect(answered).toBe(false);
    hold.release();
    expect((await reply).figures[0]).toMatchObject({ figureLabel: 'Fig. 2', kind: 'figure' });
  });

  it('count pages per account and month', async () => {
    let now = new Date('2026-12-31T23:00:00Z');
    const standIn = createTranslationStandIn({ monthlyPageAllowance: 1, now: () => now });
    expect((await post(standIn, '/v1/learning/run', learningRequest())).status).toBe(200);
    expect((await post(standIn, '/v1/learning/run', learningRequest())).status).toBe(402);
    expect((await post(standIn, '/v1/learning/run', learningRequest(), { Authorization: 'Bearer other' })).status).toBe(200);
    now = new Date('2027-01-01T00:00:00Z');
    expect((await post(standIn, '/v1/learning/run', learningRequest())).status).toBe(200);
    expect(standIn.requests.map((entry) => entry.account)).toEqual([localDeveloperAccount, localDeveloperAccount, 'other', localDeveloperAccount]);
    expect(standIn.requests.map((entry) => entry.chargedPages)).toEqual([[4], [], [4], [4]]);
    expect(standIn.chargesPerPage()).toEqual(new Map([[4, 3]]));
  });

  it('answer 401 without a token when told to', async () => {
    const standIn = createTranslationStandIn({ requireToken: true });
    expect((await post(standIn, '/v1/learning/run', learningRequest())).status).toBe(401);
    expect((await standIn.fetch('https://agent.test/health')).status).toBe(200);
  });
});

describe('on loopback', () => {
  it('lets only the development front end call it across origins', async () => {
    const standIn = createTranslationStandIn({ allowedOrigins: ['http://127.0.0.1:7323'] });
    const server = await listenOnLoopback(standIn.handle);
    try {
      const preflight = await fetch(`${server.url}/v1/learning/run`, {
        method: 'OPTIONS',
        headers: { Origin: 'http://127.0.0.1:7323', 'Access-Control-Request-Method': 'POST' },
      });
      expect(preflight.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:7323');
      expect(preflight.headers.get('access-control-allow-headers')).toContain('X-Request-Id');
      const busy = await fetch(`${server.url}/health`, { headers: { Origin: 'http://127.0.0.1:7323' } });
      expect(busy.headers.get('access-control-expose-headers')).toBe('Retry-After');
      const stranger = await fetch(`${server.url}/health`, { headers: { Origin: 'http://evil.test' } });
      expect(stranger.headers.get('access-control-allow-origin')).toBeNull();
    } finally {
      await server.close();
    }
  });

  it('refuses to listen anywhere else', async () => {
    await expect(listenOnLoopback(createTranslationStandIn().handle, '0.0.0.0')).rejects.toThrow(/loopback/);
  });
});
