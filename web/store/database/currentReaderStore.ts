import { currentUserId } from './currentUser';
import { ReaderStore } from './readerStore';
import { readerStoreDatabaseName } from './readerStoreLayout';

/**
 * Which database an account uses, and the one remembered store of the
 * current account.
 *
 * The first account to sign in on a device claims the shared database
 * `reader-store`; every other account gets `reader-store:<user id>`, and a
 * signed-out reader gets `reader-store:anonymous` once the shared database
 * has an owner.
 */

/** The per-account database name: `reader-store:` and the user id, or "anonymous". */
export function readerStoreName(userId: string | null): string {
  return `${readerStoreDatabaseName}:${userId ?? 'anonymous'}`;
}

/** Opens the database that belongs to this user (or to a signed-out reader) under the owner rule. */
export async function openReaderStoreForUser(userId: string | null, factory?: IDBFactory): Promise<ReaderStore> {
  const shared = await ReaderStore.open(factory, readerStoreDatabaseName);
  try {
    const owner = userId === null ? await shared.getOwner() : await shared.claimOwnerIfUnowned(userId);
    if (owner === null || owner === userId) return shared;
  } catch (error) {
    shared.close();
    throw error;
  }
  shared.close();
  return ReaderStore.open(factory, readerStoreName(userId));
}

let opening: Promise<ReaderStore | undefined> | undefined;
let remembered: ReaderStore | undefined;
let generation = 0;
let lookingUp: Promise<ReaderStore | undefined> | undefined;
let foundUnmadeIn: number | undefined;
/** Writes made for the current account that must reach its store, should the account change first. */
let held = new Set<Promise<unknown>>();

/**
 * The store of the current account, opened once and remembered until
 * `resetReaderStore`. Gives nothing when storage cannot be opened; that
 * outcome is remembered too, so callers treat a missing store as normal.
 */
export function currentReaderStore(): Promise<ReaderStore | undefined> {
  opening ??= openCurrent(generation);
  return opening;
}

async function openCurrent(startedIn: number): Promise<ReaderStore | undefined> {
  try {
    const userId = await currentUserId();
    const store = await openReaderStoreForUser(userId, globalThis.indexedDB);
    if (startedIn !== generation) {
      // The account changed while this was opening: this connection is nobody's.
      store.close();
      return undefined;
    }
    remembered = store;
    return store;
  } catch (error) {
    if (startedIn === generation) {
      console.warn(`[Reader store] unavailable: ${failureMessage(error)}`);
    }
    return undefined;
  }
}

/**
 * The store of the current account as `currentReaderStore` gives it, but only where the reader's
 * database was made before: on a first start this gives nothing and leaves the database unmade,
 * since there is nothing in it to read yet (making it costs the first start a good part of its
 * time). Where the platform cannot list its databases, the store is opened as usual. The answer is
 * kept until `resetReaderStore`; once anything opens the store, this gives that store.
 */
export function existingReaderStore(): Promise<ReaderStore | undefined> {
  if (opening) return opening;
  lookingUp ??= openIfMade(generation);
  return lookingUp;
}

async function openIfMade(startedIn: number): Promise<ReaderStore | undefined> {
  if (!(await readerDatabaseMade(globalThis.indexedDB))) {
    foundUnmadeIn = startedIn;
    return undefined;
  }
  return startedIn === generation ? currentReaderStore() : undefined;
}

/**
 * Whether `existingReaderStore` has already found the reader's database unmade, with nothing
 * opened since: the shelf is then known to be empty without waiting for anything.
 */
export function readerStoreKnownUnmade(): boolean {
  return opening === undefined && foundUnmadeIn === generation;
}

async function readerDatabaseMade(factory: IDBFactory | undefined): Promise<boolean> {
  if (typeof factory?.databases !== 'function') return true;
  try {
    const databases = await factory.databases();
    return databases.some((database) => database.name === readerStoreDatabaseName);
  } catch {
    return true;
  }
}

function failureMessage(error: unknown): string {
  const message = (error as { message?: unknown } | null | undefined)?.message;
  return typeof message === 'string' && message.length > 0 ? message : 'unknown failure';
}

/**
 * Switches stores: forgets the remembered one, so the next call opens anew for whoever is signed in
 * then. Only the account's one owner (the shell, on an account change; the account deletion) calls
 * this. The old connection closes once `closeAfter` has settled (at once without it) and every
 * write held on it has finished: a write made for the old account goes to the old account's store.
 */
export function resetReaderStore(closeAfter?: Promise<unknown>): void {
  generation += 1;
  const previous = remembered;
  const writes = [...held];
  remembered = undefined;
  opening = undefined;
  lookingUp = undefined;
  held = new Set();
  void previous?.closeWhenSettled(writes.length > 0 ? Promise.allSettled([closeAfter, ...writes]) : closeAfter);
}

/**
 * Keeps the current account's store open until `work` settles: a write that took
 * `currentReaderStore()` for this account and waits for its turn still reaches that store when the
 * account changes before the turn comes.
 */
export function holdReaderStore(work: Promise<unknown>): void {
  const writes = held;
  writes.add(work);
  const forget = () => writes.delete(work);
  work.then(forget, forget);
}
