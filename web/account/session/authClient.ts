// The client of the authentication service: the stored session with its lookup, its refresh (one
// at a time, retried while the failure is retryable, committed only over the session it started
// from) and automatic refresh while the page is visible; sign-in answers stored as sessions; and
// sign-out. Nothing here writes a token or password to the console.
import { readStoredValue, removeStoredValue, writeStoredValue } from '../../store/database/localStore';
import type { AuthServiceConfig } from './authConfig';
import { AuthServiceError, describeFailure } from '../accountErrors';
import { AuthServiceApi, type Fetcher, type TokenGrant } from './authServiceApi';
import { expiresAtMs, parseServiceUser, parseStoredSession, sessionFromAnswer, type ServiceSession, type ServiceUser } from './authRecords';
import { sessionKeyFor, VerifierStore } from './sessionStorageKeys';

/** A lookup refreshes the session when less than this remains. */
export const refreshMarginMs = 90_000;
/** The automatic refresh ticks this often. */
export const autoRefreshTickMs = 30_000;
/** ... and refreshes when this many ticks or fewer remain before expiry. */
export const autoRefreshTicks = 3;
/** Retries of a refresh stop once this much time would have passed. */
export const refreshRetryWindowMs = 30_000;
/** The first retry waits this long; each later one twice as long. */
export const refreshFirstRetryMs = 200;
/** A failed refresh token fails again at once for this long. */
export const refreshFailureMemoryMs = 60_000;

export interface AuthClientOptions {
  config: AuthServiceConfig;
  fetcher?: Fetcher;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
  /** Called with the user id whenever the stored session's account changes (null: signed out). */
  onAccountChange?: (userId: string | null) => void;
}

/** The refresh ended without storing a new session. */
export class RefreshFailedError extends Error {
  readonly code = 'refresh-failed';
  readonly reason: unknown;
  constructor(reason: unknown) {
    super('The session could not be refreshed.');
    this.reason = reason;
    this.name = 'RefreshFailedError';
  }
}

export interface PageVisibility {
  isVisible(): boolean;
  onChange(listener: () => void): () => void;
}

export class AuthClient {
  readonly api: AuthServiceApi;
  readonly verifiers: VerifierStore;
  private readonly sessionKey: string;
  private readonly now: () => number;
  private readonly sleep: (ms: number) => Promise<void>;
  private readonly onAccountChange?: (userId: string | null) => void;
  private inflight: Promise<ServiceSession> | null = null;
  private readonly failedRefreshes = new Map<string, { until: number; error: RefreshFailedError }>();
  private knownUserId: string | null | undefined;

  constructor(options: AuthClientOptions) {
    this.api = new AuthServiceApi(options.config, options.fetcher);
    this.sessionKey = sessionKeyFor(options.config);
    this.verifiers = new VerifierStore(this.sessionKey);
    this.now = options.now ?? Date.now;
    this.sleep = options.sleep ?? ((ms) => new Promise((resolve) => setTimeout(resolve, ms)));
    this.onAccountChange = options.onAccountChange;
  }

  /** The local-storage key of the session. */
  get storageKey(): string {
    return this.sessionKey;
  }

  /** The stored session record; a stored value that is not a session is removed. */
  readStoredSession(): ServiceSession | null {
    const text = readStoredValue(this.sessionKey);
    if (text === undefined) return this.noticeAccount(null);
    let session: ServiceSession | null = null;
    try {
      session = parseStoredSession(JSON.parse(text));
    } catch {
      session = null;
    }
    if (!session) this.removeSession();
    return this.noticeAccount(session);
  }

  /**
   * The user of the stored session, whether or not its access token is still fresh: the account
   * whose local data this is. It changes only when the stored session is replaced or removed
   * (sign-in, sign-out, a refresh refused by the service), never because the service is out of
   * reach.
   */
  storedUserId(): string | null {
    return this.readStoredSession()?.user.id ?? null;
  }

  private noticeAccount(session: ServiceSession | null): ServiceSession | null {
    const userId = session?.user.id ?? null;
    if (this.knownUserId !== undefined && this.knownUserId !== userId) this.onAccountChange?.(userId);
    this.knownUserId = userId;
    return session;
  }

  private writeSession(session: ServiceSession): void {
    writeStoredValue(this.sessionKey, JSON.stringify(session));
    this.noticeAccount(session);
  }

  private removeSession(): void {
    removeStoredValue(this.sessionKey);
    this.noticeAccount(null);
  }

  /**
   * Stores a sign-in answer as the session. Null when the answer holds no session (nothing is
   * stored then).
   */
  adoptSignInAnswer(answer: unknown): ServiceSession | null {
    const session = sessionFromAnswer(answer, this.now());
    if (session) this.writeSession(session);
    return session;
  }

  /** A token request followed by storing the session it answered with. */
  async signInWith(grant: TokenGrant): Promise<ServiceSession | null> {
    return this.adoptSignInAnswer(await this.api.token(grant));
  }

  /** The stored session, refreshed first when less than 90 seconds remain; null when there is none or it cannot be refreshed. */
  async currentSession(): Promise<ServiceSession | null> {
    const stored = this.readStoredSession();
    if (!stored) return null;
    if (expiresAtMs(stored) - this.now() >= refreshMarginMs) return stored;
    try {
      return await this.refresh(stored);
    } catch {
      const current = this.readStoredSession();
      const unchanged = current !== null && current.refresh_token === stored.refresh_token;
      return unchanged && expiresAtMs(current) > this.now() ? current : null;
    }
  }

  /** Refreshes `from`; a caller arriving while a refresh runs shares it. */
  refresh(from: ServiceSession): Promise<ServiceSession> {
    this.inflight ??= this.runRefresh(from).finally(() => {
      this.inflight = null;
    });
    return this.inflight;
  }

  private async runRefresh(from: ServiceSession): Promise<ServiceSession> {
    const token = from.refresh_token;
    const remembered = this.failedRefreshes.get(token);
    if (remembered && remembered.until > this.now()) throw remembered.error;
    this.failedRefreshes.delete(token);
    const started = this.now();
    let delay = refreshFirstRetryMs;
    for (;;) {
      try {
        const answer = await this.api.token({ grant_type: 'refresh_token', refresh_token: token });
        const session = sessionFromAnswer(answer, this.now());
        if (!session) throw new AuthServiceError('The refresh answer holds no session.', 200, undefined, false);
        if (this.readStoredSession()?.refresh_token !== token) {
          // Another sign-in or a sign-out happened meanwhile: it wins.
          throw new RefreshFailedError('session-changed');
        }
        this.writeSession(session);
        return session;
      } catch (error) {
        const retryable = error instanceof AuthServiceError && error.retryable;
        if (retryable && this.now() - started + delay < refreshRetryWindowMs) {
          await this.sleep(delay);
          delay *= 2;
          continue;
        }
        const failure = error instanceof RefreshFailedError ? error : new RefreshFailedError(error);
        this.failedRefreshes.set(token, { until: this.now() + refreshFailureMemoryMs, error: failure });
        if (!retryable && !(error instanceof RefreshFailedError)) this.dropIfExpired(token);
        throw failure;
      }
    }
  }

  /** After a refused refresh: the stored session goes only if it is the same one and already expired. */
  private dropIfExpired(refreshToken: string): void {
    const current = this.readStoredSession();
    if (current && current.refresh_token === refreshToken && expiresAtMs(current) <= this.now()) this.removeSession();
  }

  /** The check made on start-up and when the page becomes visible again: refresh when close to expiry, only logging a failure. */
  async checkStoredSession(): Promise<void> {
    const stored = this.readStoredSession();
    if (!stored || expiresAtMs(stored) - this.now() >= refreshMarginMs) return;
    await this.refresh(stored).catch((error: unknown) => logRefreshFailure(error));
  }

  /** One tick of the automatic refresh. */
  async autoRefreshTick(): Promise<void> {
    const stored = this.readStoredSession();
    if (!stored) return;
    const ticksLeft = Math.floor((expiresAtMs(stored) - this.now()) / autoRefreshTickMs);
    if (ticksLeft <= autoRefreshTicks) await this.refresh(stored).catch((error: unknown) => logRefreshFailure(error));
  }

  /** Ticks at once and every 30 seconds while the page is visible. Gives the function that stops it. */
  startAutoRefresh(visibility: PageVisibility): () => void {
    let timer: ReturnType<typeof setInterval> | undefined;
    const stop = () => {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
    };
    const start = () => {
      stop();
      void this.autoRefreshTick();
      timer = setInterval(() => void this.autoRefreshTick(), autoRefreshTickMs);
    };
    const follow = () => {
      if (!visibility.isVisible()) return stop();
      start();
      void this.checkStoredSession();
    };
    if (visibility.isVisible()) start();
    const unsubscribe = visibility.onChange(follow);
    return () => {
      unsubscribe();
      stop();
    };
  }

  /**
   * The service's user for the current session (GET /auth/v1/user). An answer with the code
   * "session_not_found" removes the stored session.
   */
  async fetchUser(): Promise<ServiceUser | null> {
    const session = await this.currentSession();
    if (!session) return null;
    try {
      return parseServiceUser(await this.api.user(session.access_token));
    } catch (error) {
      if (error instanceof AuthServiceError && error.serviceCode === 'session_not_found') {
        if (this.readStoredSession()?.access_token === session.access_token) this.removeSession();
      }
      throw error;
    }
  }

  /**
   * Sign-out: the stored session and every verifier are removed at once, then the service is
   * told with the access token the session had. Its answer is not examined; nothing is thrown.
   */
  async signOut(): Promise<void> {
    const session = this.readStoredSession();
    this.removeSession();
    this.verifiers.clear();
    if (!session) return;
    try {
      await this.api.logout(session.access_token);
    } catch {
      // The local session is gone either way.
    }
  }
}

function logRefreshFailure(error: unknown): void {
  const reason = error instanceof RefreshFailedError ? error.reason : error;
  console.warn(`[Auth] session refresh failed: ${reason === 'session-changed' ? 'the session changed meanwhile' : describeFailure(reason)}`);
}
