import { describe, expect, it, vi } from 'vitest';
import { createTranslationStandIn, faults } from '../../tools/stand-in/translationStandIn';
import { createAgentApiClient } from './agentApiClient';
import { createServiceSession } from './serviceSession';

const health = (promptVersion: string, maxAge?: number) =>
  faults.raw(JSON.stringify({ promptVersion, model: 'm1' }), 'application/json', 200, maxAge === undefined ? undefined : { 'Cache-Control': `max-age=${maxAge}` });

function session() {
  const standIn = createTranslationStandIn();
  let clock = 0;
  const makeClient = vi.fn(async () => createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 't', fetcher: standIn.fetch }));
  const service = createServiceSession(makeClient, () => clock);
  const healthChecks = () => standIn.requests.filter((request) => request.endpoint === 'health').length;
  return { standIn, service, makeClient, healthChecks, advance: (ms: number) => (clock += ms) };
}

describe('service session', () => {
  it('keeps one client and one contract for every page of a run', async () => {
    const { service, makeClient, healthChecks } = session();
    const [first, second] = await Promise.all([service.contract(), service.contract()]);
    expect(await service.contract()).toBe(first);
    expect(second).toBe(first);
    await service.client();
    expect(makeClient).toHaveBeenCalledTimes(1);
    expect(healthChecks()).toBe(1);
  });

  it('never remembers a failed health check: the next page asks again', async () => {
    const { standIn, service, healthChecks } = session();
    standIn.script({ endpoint: 'health' }, faults.status(503), 1);
    expect(await service.contract()).toBeNull();
    expect(await service.contract()).toMatchObject({ promptVersion: 'stand-in-1' });
    expect(healthChecks()).toBe(2);
  });

  it.each([
    ['answers again', health('p2'), 'p2'],
    ['cannot be asked', faults.status(503), 'p1'],
  ])('asks again once the contract is older than the service said; when the service %s it uses %s', async (_, next, expected) => {
    const { standIn, service, advance, healthChecks } = session();
    standIn.script({ endpoint: 'health' }, health('p1', 60), 1);
    standIn.script({ endpoint: 'health' }, next, 1);
    expect(await service.contract()).toMatchObject({ promptVersion: 'p1' });
    advance(59_999);
    await service.contract();
    expect(healthChecks()).toBe(1);
    advance(1);
    expect(await service.contract()).toMatchObject({ promptVersion: expected });
    expect(healthChecks()).toBe(2);
  });

  it('asks again after a result of another version, and then gives no contract while it cannot be asked', async () => {
    const { standIn, service, healthChecks } = session();
    standIn.script({ endpoint: 'health' }, health('p1'), 1);
    await service.contract();
    service.noteVersion({ model: 'm1', promptVersion: 'p1' });
    await service.contract();
    expect(healthChecks()).toBe(1);
    service.noteVersion({ model: 'm1', promptVersion: 'p2' });
    standIn.script({ endpoint: 'health' }, faults.status(500), 1);
    expect(await service.contract()).toBeNull();
    expect(await service.contract()).toMatchObject({ promptVersion: 'stand-in-1' });
  });
});
