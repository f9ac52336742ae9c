import { describe, expect, it } from 'vitest';
import { hashText } from '../store';
import { FUNNEL_KEY_PREFIX, funnelStorageKey, readFunnelLog, recordFunnelEvent, type FunnelEntry } from './funnelJournal';

class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
}

const at = '2026-01-02T03:04:05.000Z';
const entry = (event: FunnelEntry['event'] = 'source_check'): FunnelEntry => ({ event, at });

function storageWith(value: unknown, accountId = 'user-1') {
  const storage = new MemoryStorage();
  storage.setItem(funnelStorageKey(accountId), typeof value === 'string' ? value : JSON.stringify(value));
  return storage;
}

describe('funnelStorageKey', () => {
  it('hashes the account id or "anonymous" and never contains the id', () => {
    expect(funnelStorageKey('user-1')).toBe(FUNNEL_KEY_PREFIX + hashText('user-1').slice(0, 32));
    expect(funnelStorageKey(null)).toBe(FUNNEL_KEY_PREFIX + hashText('anonymous').slice(0, 32));
    expect(funnelStorageKey('user-1')).not.toContain('user-1');
    expect(funnelStorageKey('user-1')).toMatch(/^quillmere:funnel:v1:[0-9a-f]{32}$/);
  });
});

describe('readFunnelLog', () => {
  it.each<[string, unknown]>([
    ['text that is not JSON', '{'],
    ['another version', { version: 2, events: [] }],
    ['events that are not a list', { version: 1, events: {} }],
    ['more than 500 events', { version: 1, events: Array.from({ length: 501 }, () => entry()) }],
    ['an unlisted name', { version: 1, events: [{ event: 'signup', at }] }],
    ['a time that does not parse', { version: 1, events: [{ event: 'trial_open', at: 'yesterday-ish' }] }],
    ['a time that is not text', { version: 1, events: [{ event: 'trial_open', at: 1 }] }],
    ['an extra key in one entry', { version: 1, events: [entry(), { ...entry(), extra: true }] }],
    ['a missing key', { version: 1, events: [{ event: 'trial_open' }] }],
    ['an entry that is a list', { version: 1, events: [['trial_open', at]] }],
  ])('treats %s as empty', (_name, stored) => {
    expect(readFunnelLog('user-1', storageWith(stored))).toEqual({ version: 1, events: [] });
  });

  it('reads a valid journal', () => {
    const journal = { version: 1, events: [entry('trial_open'), entry('review_open')] };
    expect(readFunnelLog('user-1', storageWith(journal))).toEqual(journal);
  });
});

describe('recordFunnelEvent', () => {
  it('appends with the current time and keeps separate journals per account', () => {
    const storage = new MemoryStorage();
    recordFunnelEvent('user-1', 'trial_open', storage);
    recordFunnelEvent(undefined, 'return_reading', storage);
    recordFunnelEvent('user-1', 'first_readable', storage);
    expect(readFunnelLog('user-1', storage).events.map((e) => e.event)).toEqual(['trial_open', 'first_readable']);
    expect(readFunnelLog(null, storage).events.map((e) => e.event)).toEqual(['return_reading']);
    const [first] = readFunnelLog('user-1', storage).events;
    expect(Math.abs(Date.parse(first.at) - Date.now())).toBeLessThan(5_000);
    expect(Object.keys(JSON.parse(storage.getItem(funnelStorageKey('user-1'))!))).toEqual(['version', 'events']);
  });

  it('drops the oldest when the 501st is recorded', () => {
    const events = Array.from({ length: 500 }, (_, i) => ({ event: 'source_check', at: new Date(i * 1000).toISOString() }));
    const storage = storageWith({ version: 1, events });
    recordFunnelEvent('user-1', 'review_open', storage);
    const log = readFunnelLog('user-1', storage);
    expect(log.events).toHaveLength(500);
    expect(log.events[0].at).toBe(new Date(1000).toISOString());
    expect(log.events[499].event).toBe('review_open');
  });

  it('replaces an invalid journal with only the new milestone', () => {
    const storage = storageWith({ version: 1, events: [{ ...entry(), extra: 1 }] });
    recordFunnelEvent('user-1', 'trial_open', storage);
    expect(readFunnelLog('user-1', storage).events.map((e) => e.event)).toEqual(['trial_open']);
  });

  it('ignores unknown names and swallows storage failures', () => {
    const storage = new MemoryStorage();
    recordFunnelEvent('user-1', 'signup', storage);
    expect(storage.items.size).toBe(0);
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(() => recordFunnelEvent('user-1', 'trial_open', full)).not.toThrow();
    const refusing = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {},
    };
    expect(() => recordFunnelEvent('user-1', 'trial_open', refusing)).not.toThrow();
  });
});
