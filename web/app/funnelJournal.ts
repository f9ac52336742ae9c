// A local journal of reading milestones, one per account on this device. Nothing in the program
// reads it back; it never fails and never blocks the action that records it.
import { hashText } from '../store';
import { safeLocalStorage } from '../store/database/localStore';

export const FUNNEL_EVENTS = ['trial_open', 'first_readable', 'source_check', 'review_open', 'return_reading'] as const;
export type FunnelEvent = (typeof FUNNEL_EVENTS)[number];

export const FUNNEL_KEY_PREFIX = 'quillmere:funnel:v1:';
export const FUNNEL_EVENT_LIMIT = 500;

export interface FunnelEntry {
  event: FunnelEvent;
  at: string;
}

export interface FunnelLog {
  version: 1;
  events: FunnelEntry[];
}

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

/** The storage key: never the user id itself, only the first 32 hex digits of its SHA-256. */
export function funnelStorageKey(accountId: string | null | undefined): string {
  return FUNNEL_KEY_PREFIX + hashText(accountId || 'anonymous').slice(0, 32);
}

function isFunnelEvent(value: unknown): value is FunnelEvent {
  return typeof value === 'string' && (FUNNEL_EVENTS as readonly string[]).includes(value);
}

function isEntry(value: unknown): value is FunnelEntry {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const keys = Object.keys(value);
  if (keys.length !== 2 || !keys.includes('event') || !keys.includes('at')) return false;
  const { event, at } = value as Record<string, unknown>;
  return isFunnelEvent(event) && typeof at === 'string' && !Number.isNaN(Date.parse(at));
}

function parseLog(text: string | null): FunnelLog | undefined {
  if (text === null) return undefined;
  try {
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== 'object') return undefined;
    const { version, events } = parsed as Record<string, unknown>;
    if (version !== 1 || !Array.isArray(events) || events.length > FUNNEL_EVENT_LIMIT) return undefined;
    if (!events.every(isEntry)) return undefined;
    return { version: 1, events: events.map(({ event, at }) => ({ event, at })) };
  } catch {
    return undefined;
  }
}

/** The stored journal, or an empty one when nothing valid is stored. */
export function readFunnelLog(
  accountId: string | null | undefined,
  storage: KeyValueStorage | undefined = safeLocalStorage(),
): FunnelLog {
  try {
    return parseLog(storage?.getItem(funnelStorageKey(accountId)) ?? null) ?? { version: 1, events: [] };
  } catch {
    return { version: 1, events: [] };
  }
}

/** Appends a milestone, keeping the newest 500. Unknown names are ignored; failures are swallowed. */
export function recordFunnelEvent(
  accountId: string | null | undefined,
  event: string,
  storage: KeyValueStorage | undefined = safeLocalStorage(),
): void {
  if (!isFunnelEvent(event) || !storage) return;
  try {
    const log = readFunnelLog(accountId, storage);
    const events = [...log.events, { event, at: new Date().toISOString() }].slice(-FUNNEL_EVENT_LIMIT);
    storage.setItem(funnelStorageKey(accountId), JSON.stringify({ version: 1, events }));
  } catch {
    // A full or refused storage only loses this milestone.
  }
}
