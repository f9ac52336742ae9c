// The access-token lookup that runs before every service request: a stored session far from
// expiry is read from local storage with no network round trip. Prints the time per lookup.
// Run: node --import ./tools/stand-in/typescript-hooks.mjs bench/auth-token-lookup.ts [lookups]
import { performance } from 'node:perf_hooks';
import { AuthClient } from '../web/account/session/authClient';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

class MemoryStorage {
  private readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

const lookups = Number(process.argv[2] ?? 100_000);
Object.defineProperty(globalThis, 'localStorage', { value: new MemoryStorage(), configurable: true });
let requests = 0;
const client = new AuthClient({
  config: { baseUrl: 'http://127.0.0.1:7325', anonKey: 'bench', callbackUrl: 'app.quillmere.reader://auth/callback' },
  fetcher: async () => {
    requests += 1;
    throw new TypeError('no network in this benchmark');
  },
});
client.adoptSignInAnswer({
  access_token: 'a'.repeat(900),
  refresh_token: 'r'.repeat(40),
  token_type: 'bearer',
  expires_in: 3600,
  user: { id: 'user-1', email: 'reader@quillmere.test', user_metadata: { full_name: 'Reader' }, app_metadata: { provider: 'email' } },
});

for (let i = 0; i < 1000; i++) await client.currentSession();
const started = performance.now();
for (let i = 0; i < lookups; i++) await client.currentSession();
const elapsed = performance.now() - started;
console.log(`access-token lookup: ${((elapsed * 1000) / lookups).toFixed(2)} µs per lookup over ${lookups} lookups, ${requests} network requests`);
printReferenceWork();
