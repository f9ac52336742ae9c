import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTranslationStandIn } from '../../tools/stand-in/translationStandIn';
import { learningRequest } from './testing/agentFixtures';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.doUnmock('../buildConfig');
  vi.resetModules();
});

async function load(standIn: ReturnType<typeof createTranslationStandIn>, token: string | null) {
  const seen: string[] = [];
  vi.stubGlobal('fetch', (input: string | URL | Request, init?: RequestInit) => {
    seen.push(String(input));
    return standIn.fetch(input, init);
  });
  const { setAccessTokenProvider } = await import('./accessToken');
  setAccessTokenProvider(async () => token);
  const { createAgentClient } = await import('./createAgentClient');
  return { seen, createAgentClient };
}

describe('createAgentClient', () => {
  it('talks to the hosted service with the signed-in reader’s token, a fresh client each call', async () => {
    const standIn = createTranslationStandIn();
    const { seen, createAgentClient } = await load(standIn, 'token-alice');
    const first = await createAgentClient();
    await first.runLearning(learningRequest());
    await first.contract();
    await first.contract();
    await (await createAgentClient()).contract();
    expect(seen).toEqual([
      'https://agent.quillmere.app/v1/learning/run',
      'https://agent.quillmere.app/health',
      'https://agent.quillmere.app/health',
    ]);
    expect(standIn.requests[0].authorization).toBe('Bearer token-alice');
  });

  it('without a signed-in reader sends nothing', async () => {
    const standIn = createTranslationStandIn();
    const { createAgentClient } = await load(standIn, null);
    await expect((await createAgentClient()).runLearning(learningRequest())).rejects.toMatchObject({ status: 401 });
    expect(standIn.requests).toEqual([]);
  });

  it('in a development build talks to the loopback endpoint without the token', async () => {
    vi.doMock('../buildConfig', () => ({
      isLocalDevelopment: true,
      buildConfig: { translationServiceUrl: 'http://127.0.0.1:7324' },
    }));
    const standIn = createTranslationStandIn();
    const { seen, createAgentClient } = await load(standIn, 'token-alice');
    await (await createAgentClient()).runLearning(learningRequest());
    expect(seen).toEqual(['http://127.0.0.1:7324/v1/learning/run']);
    expect(standIn.requests[0]).toMatchObject({ authorization: null, account: 'local-developer' });
  });

  it('in a development build refuses an endpoint off the loopback interface', async () => {
    vi.doMock('../buildConfig', () => ({
      isLocalDevelopment: true,
      buildConfig: { translationServiceUrl: 'https://agent.quillmere.app' },
    }));
    const { createAgentClient } = await load(createTranslationStandIn(), 'token-alice');
    await expect(createAgentClient()).rejects.toThrow('Native local AI may only use the platform loopback development endpoint.');
  });
});
