// Test support: the stand-in authentication service on loopback, a clock shared by the stand-in
// and the client, an in-memory local storage, and a record of everything written to the console.
import { afterEach, beforeEach, vi } from 'vitest';
import { listenOnLoopback, type LoopbackServer } from '../../../tools/stand-in/loopbackServer';
import { createAuthStandIn, type AuthStandIn, type AuthStandInOptions } from '../../../tools/stand-in/auth/authStandIn';
import type { AuthServiceConfig } from '../session/authConfig';
import { AuthClient, type AuthClientOptions } from '../session/authClient';

export const callbackUrl = 'app.quillmere.reader://auth/callback';
export const anonKey = 'test-anon-key';
export const startTime = Date.parse('2026-12-12T12:00:00.000Z');

export class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();
  get length(): number {
    return this.items.size;
  }
  clear(): void {
    this.items.clear();
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
  keys(): string[] {
    return [...this.items.keys()];
  }
}

export interface AuthHarness {
  standIn: AuthStandIn;
  server: LoopbackServer;
  config: AuthServiceConfig;
  storage: MemoryStorage;
  clock: { now: number };
  /** Everything written to the console during the test. */
  console: string[];
  client(options?: Partial<AuthClientOptions>): AuthClient;
}

/**
 * Installs a fresh stand-in on loopback, storage and clock around every test of the file. The
 * returned object is filled in before each test.
 */
export function useAuthHarness(options: AuthStandInOptions = {}): AuthHarness {
  const harness = { console: [] as string[] } as unknown as AuthHarness;
  beforeEach(async () => {
    const clock = { now: startTime };
    const standIn = createAuthStandIn({
      anonKey,
      redirectTargets: [callbackUrl, 'http://127.0.0.1:7323'],
      now: () => clock.now,
      accounts: [{ email: 'reader@quillmere.test', password: ' open sesame ', fullName: 'Ada Reader' }],
      ...options,
    });
    const server = await listenOnLoopback((request) => standIn.handle(request));
    const storage = new MemoryStorage();
    vi.stubGlobal('localStorage', storage);
    harness.console = [];
    for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
        harness.console.push(args.map(String).join(' '));
      });
    }
    Object.assign(harness, {
      standIn,
      server,
      storage,
      clock,
      config: { baseUrl: server.url, anonKey, callbackUrl },
      client: (extra: Partial<AuthClientOptions> = {}) =>
        new AuthClient({
          config: { baseUrl: server.url, anonKey, callbackUrl },
          now: () => clock.now,
          sleep: async (ms) => {
            clock.now += ms;
          },
          ...extra,
        }),
    });
  });
  afterEach(async () => {
    await harness.server.close();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
  return harness;
}

/** Fails when anything written to the console holds a token, a code or a password of the stand-in. */
export function expectNoSecretsLogged(harness: AuthHarness, ...secrets: string[]): void {
  const text = harness.console.join('\n');
  for (const pattern of [/sat_[0-9a-f]+/, /srt_[0-9a-f]+/, /sit_[0-9a-f]+/]) {
    if (pattern.test(text)) throw new Error(`a token reached the console: ${text}`);
  }
  for (const secret of secrets) if (secret && text.includes(secret)) throw new Error('a secret reached the console');
}
