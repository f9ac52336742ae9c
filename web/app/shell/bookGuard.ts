// The book-and-account generation: every operation that writes for the open book notes it first and
// checks it before each write, so a result computed for a book or account that is no longer current
// is dropped instead of written.
import type { ReaderStore } from '../../store';

export type BookGuardCode = 'book-changed' | 'storage-unavailable' | 'book-or-account-changed';

export class BookGuardError extends Error {
  override readonly name = 'BookGuardError';

  constructor(
    readonly code: BookGuardCode,
    message: string,
  ) {
    super(message);
  }
}

export const bookChanged = () => new BookGuardError('book-changed', 'Book changed');
export const storageUnavailable = () => new BookGuardError('storage-unavailable', 'Local storage unavailable');
export const bookOrAccountChanged = () => new BookGuardError('book-or-account-changed', 'Book or account changed');

/** An error named "AbortError", the way a cancelled operation of the shell ends. */
export function cancellation(message: string): DOMException {
  return new DOMException(message, 'AbortError');
}

export function isCancellation(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'AbortError';
}

/**
 * The kept book and account with their generation. `observe` runs on every render of the shell;
 * the generation grows only when the book or the account is a different one.
 */
export class BookGeneration<D> {
  private document: D | undefined;
  private userId: string | null = null;
  private count = 0;

  observe(document: D | undefined, userId: string | null): number {
    if (document !== this.document || userId !== this.userId) {
      this.document = document;
      this.userId = userId;
      this.count += 1;
    }
    return this.count;
  }

  get generation(): number {
    return this.count;
  }

  get keptDocument(): D | undefined {
    return this.document;
  }

  get keptUserId(): string | null {
    return this.userId;
  }

  /** A check that holds while neither the book nor the account changed since it was made. */
  noted(): () => boolean {
    const generation = this.count;
    const userId = this.userId;
    return () => this.count === generation && this.userId === userId;
  }
}

export interface GuardContext<D> {
  generation: BookGeneration<D>;
  /** The open book, as the shell holds it now. */
  openDocument(): D | undefined;
  /** The current user id, read outside rendering. */
  userId(): string | null;
  store(): Promise<ReaderStore | undefined>;
}

export interface BookWrite<D> {
  document: D;
  store: ReaderStore;
  /** Throws "Book or account changed" once the book or account is no longer the noted one. */
  check(): void;
  /** Whether the noted book and account still hold. */
  holds(): boolean;
}

/**
 * Starts a write for the open book: fails with "Book changed" without the kept book, notes the
 * generation, and fails with "Local storage unavailable" without a store.
 */
export async function beginBookWrite<D>(context: GuardContext<D>): Promise<BookWrite<D>> {
  const document = context.openDocument();
  if (document === undefined || document !== context.generation.keptDocument) throw bookChanged();
  const generationHolds = context.generation.noted();
  const userId = context.userId();
  const holds = () => generationHolds() && context.userId() === userId;
  const store = await context.store();
  if (!store) throw storageUnavailable();
  const check = () => {
    if (!holds()) throw bookOrAccountChanged();
  };
  check();
  return { document, store, check, holds };
}
