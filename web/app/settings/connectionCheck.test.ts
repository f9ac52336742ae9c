import { afterEach, describe, expect, it, vi } from 'vitest';
import { agentTimeouts } from '../../api';
import { checkConnection, connectionMessages, healthCheckAddress } from './connectionCheck';

describe('connection check', () => {
  it.each([
    ['', 'https://agent.example/health'],
    ['  http://127.0.0.1:7324///  ', 'http://127.0.0.1:7324/health'],
    ['https://my.service/api/', 'https://my.service/api/health'],
  ])('asks %j at %s', (custom, expected) => {
    expect(healthCheckAddress(custom, () => 'https://agent.example/')).toBe(expected);
  });

  it('asks the program’s own endpoint when no address is stored', () => {
    expect(healthCheckAddress('')).toMatch(/^https?:\/\/[^/]+.*\/health$/);
  });

  it.each<[string, () => Promise<Response>, string]>([
    ['200', async () => new Response('{}', { status: 200 }), connectionMessages.success],
    ['503', async () => new Response('busy', { status: 503 }), '連線回應異常 (HTTP 503)'],
    ['no answer', () => Promise.reject(new TypeError('Failed to fetch')), connectionMessages.unreachable],
  ])('shows the text of %s', async (_, answer, message) => {
    const fetcher = vi.fn(answer);
    const state = await checkConnection('http://127.0.0.1:1/health', new AbortController().signal, fetcher);
    expect(state && 'message' in state ? state.message : undefined).toBe(message);
    expect(fetcher).toHaveBeenCalledWith('http://127.0.0.1:1/health', expect.objectContaining({ method: 'GET', credentials: 'omit' }));
  });

  afterEach(() => vi.useRealTimers());

  it('gives up after the health time-out with the unreachable text', async () => {
    vi.useFakeTimers();
    const silent = (_: unknown, init?: RequestInit) =>
      new Promise<Response>((_, reject) => init!.signal!.addEventListener('abort', () => reject(init!.signal!.reason)));
    const pending = checkConnection('http://127.0.0.1:1/health', new AbortController().signal, silent as typeof fetch);
    await vi.advanceTimersByTimeAsync(agentTimeouts.health);
    expect(await pending).toEqual({ kind: 'error', message: connectionMessages.unreachable });
  });

  it('ends silently when the sheet closes', async () => {
    const closing = new AbortController();
    const silent = (_: unknown, init?: RequestInit) =>
      new Promise<Response>((_, reject) => init!.signal!.addEventListener('abort', () => reject(init!.signal!.reason)));
    const pending = checkConnection('http://127.0.0.1:1/health', closing.signal, silent as typeof fetch);
    closing.abort();
    expect(await pending).toBeUndefined();
  });
});
