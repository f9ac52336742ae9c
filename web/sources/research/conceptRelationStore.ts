import { hashText, instantOf, isRecord } from '../../store';
import { isStoredTime } from '../store/documentValidation';
import { findPassage, validateConceptRelation, type ConceptRelation, type RelationEnd } from './conceptRelations';
import { SourceResearchStorageError, SourceResearchValidationError } from './researchErrors';
import type { ResearchSource } from './sourceComparison';

/** The stored form of a relation: each end keeps the hash of its passage's text at the save. */
export interface ConceptRelationRecord {
  accountKey: string;
  id: string;
  from: StoredRelationEnd;
  to: StoredRelationEnd;
  label: string;
  updatedAt: string;
}

interface StoredRelationEnd extends RelationEnd {
  passageHash: string;
}

export interface RelationListOptions {
  /** Keep only relations whose two ends are among the given sources. */
  scopeToProvidedSources?: boolean;
}

/** The relations that verify against the sources, oldest first, and how many stored ones do not. */
export interface RelationListing {
  relations: ConceptRelation[];
  unverifiableCount: number;
}

export const sourceResearchDatabasePrefix = 'quillmere-source-research-v1';
export const sourceResearchVersion = 1;
export const relationLimit = 500;

const lowerHex64 = /^[0-9a-f]{64}$/;

function closedError(): SourceResearchStorageError {
  return new SourceResearchStorageError('storage-closed', '本機概念連結儲存已關閉。');
}

function failed(message: string, cause?: unknown): SourceResearchStorageError {
  return new SourceResearchStorageError('storage-failed', message, cause === undefined ? undefined : { cause });
}

/** The relations account key: its first 32 digits name the account's database. */
export function relationsAccountKey(accountId: string): string {
  const trimmed = typeof accountId === 'string' ? accountId.trim() : '';
  if (!trimmed) throw new SourceResearchStorageError('account-mismatch', '需要有效的本機帳號識別。');
  return hashText(`quillmere:source-research-account:${trimmed}`);
}

export function sourceResearchDatabaseName(accountKey: string): string {
  return `${sourceResearchDatabasePrefix}:${accountKey.slice(0, 32)}`;
}

function hasStoredEnd(value: unknown): value is StoredRelationEnd {
  return (
    isRecord(value) &&
    typeof value.sourceId === 'string' &&
    value.sourceId.trim() !== '' &&
    typeof value.passageId === 'string' &&
    value.passageId.trim() !== '' &&
    typeof value.passageHash === 'string' &&
    lowerHex64.test(value.passageHash)
  );
}

function hasRecordShape(value: unknown): value is ConceptRelationRecord {
  return (
    isRecord(value) &&
    typeof value.accountKey === 'string' &&
    typeof value.id === 'string' &&
    value.id.trim() !== '' &&
    hasStoredEnd(value.from) &&
    hasStoredEnd(value.to) &&
    typeof value.label === 'string' &&
    isStoredTime(value.updatedAt)
  );
}

function orderTime(value: unknown): number {
  const time = isRecord(value) && typeof value.updatedAt === 'string' ? instantOf(value.updatedAt) : Number.NaN;
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/**
 * The concept relations of one account, in a database of their own. Operations run one at a
 * time in one queue; every relation read back is checked against the sources it is shown with.
 */
export class ConceptRelationStore {
  private queue: Promise<unknown> = Promise.resolve();
  private closed = false;

  private constructor(
    private readonly database: IDBDatabase,
    readonly accountKey: string,
  ) {}

  static open(accountId: string, factory: IDBFactory | undefined = globalThis.indexedDB): Promise<ConceptRelationStore> {
    let accountKey: string;
    try {
      accountKey = relationsAccountKey(accountId);
    } catch (error) {
      return Promise.reject(error);
    }
    return new Promise((resolve, reject) => {
      let request: IDBOpenDBRequest;
      try {
        request = factory!.open(sourceResearchDatabaseName(accountKey), sourceResearchVersion);
      } catch (error) {
        reject(failed('本機概念連結資料庫無法開啟。', error));
        return;
      }
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains('relations')) {
          request.result.createObjectStore('relations', { keyPath: 'id' });
        }
      };
      let blocked = false;
      request.onblocked = () => {
        blocked = true;
        reject(failed('本機概念連結資料庫仍被其他視窗使用，請關閉其他閱讀視窗後再試。'));
      };
      request.onsuccess = () => {
        const database = request.result;
        // An open that was reported blocked and finished later is nobody's connection.
        if (blocked) {
          database.close();
          return;
        }
        database.onversionchange = () => database.close();
        resolve(new ConceptRelationStore(database, accountKey));
      };
      request.onerror = () => reject(failed('本機概念連結資料庫無法開啟。', request.error));
    });
  }

  /** The stored relations that still verify against the sources, oldest first, and the count of the rest. */
  list(sources: readonly ResearchSource[], options: RelationListOptions = {}): Promise<RelationListing> {
    return this.enqueue(async () => {
      const stored = await this.transaction<unknown[]>('readonly', '本機概念連結讀取失敗。', (store, settle) => {
        const read = store.getAll();
        read.onsuccess = () => settle(() => read.result as unknown[]);
      });
      const sourceIds = new Set(sources.map((source) => source.id));
      const scoped = options.scopeToProvidedSources
        ? stored.filter(
            (record) => !hasRecordShape(record) || (sourceIds.has(record.from.sourceId) && sourceIds.has(record.to.sourceId)),
          )
        : stored;
      scoped.sort((a, b) => orderTime(a) - orderTime(b));
      const relations: ConceptRelation[] = [];
      let unverifiableCount = 0;
      for (const record of scoped) {
        try {
          relations.push(this.verify(record, sources));
        } catch (error) {
          if (!(error instanceof SourceResearchStorageError)) throw error;
          unverifiableCount += 1;
        }
      }
      return { relations, unverifiableCount };
    });
  }

  /** Stores a relation; a new one is refused once the account holds 500. */
  put(relation: ConceptRelation, sources: readonly ResearchSource[]): Promise<ConceptRelation> {
    let checked: ConceptRelation;
    try {
      checked = validateConceptRelation(relation, sources);
    } catch (error) {
      return Promise.reject(provenanceOf(error));
    }
    const end = (value: RelationEnd): StoredRelationEnd => ({
      ...value,
      passageHash: hashText(findPassage(sources, value)!.text),
    });
    const record: ConceptRelationRecord = {
      accountKey: this.accountKey,
      id: checked.id,
      from: end(checked.from),
      to: end(checked.to),
      label: checked.label,
      updatedAt: new Date().toISOString(),
    };
    return this.enqueue(async () => {
      await this.transaction('readwrite', '本機概念連結保存已取消。', (store, settle, fail) => {
        const count = store.count();
        const existing = store.get(record.id);
        let answered = 0;
        const decide = () => {
          answered += 1;
          if (answered < 2) return;
          if (existing.result === undefined && count.result >= relationLimit) {
            fail(new SourceResearchStorageError('relation-limit', '本機最多保存 500 筆概念連結，請先整理後再保存。'));
            return;
          }
          if (existing.result !== undefined) {
            try {
              this.verify(existing.result, sources);
            } catch (error) {
              fail(error);
              return;
            }
          }
          store.put(record).onsuccess = () => settle(() => undefined);
        };
        count.onsuccess = decide;
        existing.onsuccess = decide;
        count.onerror = () => fail(count.error ?? failed('概念連結數量讀取失敗。'));
        existing.onerror = () => fail(existing.error ?? failed('既有概念連結讀取失敗。'));
      });
      return checked;
    });
  }

  /** Removes a stored relation; removing one that is not stored does nothing. */
  delete(id: string): Promise<void> {
    return this.enqueue(() =>
      this.transaction('readwrite', '本機概念連結刪除失敗。', (store, settle) => {
        store.delete(id).onsuccess = () => settle(() => undefined);
      }),
    );
  }

  /** Closes the connection at once; every later operation fails with "storage-closed". */
  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.database.close();
  }

  private enqueue<T>(operation: () => Promise<T>): Promise<T> {
    const turn = this.queue.then(() => {
      if (this.closed) throw closedError();
      return operation();
    });
    this.queue = turn.catch(() => undefined);
    return turn;
  }

  /** Read validation of a stored record against the sources. */
  private verify(value: unknown, sources: readonly ResearchSource[]): ConceptRelation {
    if (!hasRecordShape(value)) throw new SourceResearchStorageError('invalid-record', '本機概念連結資料格式無效。');
    if (value.accountKey !== this.accountKey) throw new SourceResearchStorageError('account-mismatch', '概念連結不屬於目前帳號。');
    let relation: ConceptRelation;
    try {
      relation = validateConceptRelation(
        {
          id: value.id,
          from: { sourceId: value.from.sourceId, passageId: value.from.passageId },
          to: { sourceId: value.to.sourceId, passageId: value.to.passageId },
          label: value.label,
        },
        sources,
      );
    } catch (error) {
      throw provenanceOf(error);
    }
    for (const end of [value.from, value.to]) {
      const passage = findPassage(sources, end)!;
      const texts = passage.earlierText === undefined ? [passage.text] : [passage.text, passage.earlierText];
      if (!texts.some((text) => hashText(text) === end.passageHash)) {
        throw new SourceResearchStorageError('provenance-changed', '概念連結所引用的原文已變更，請重新核對後再保存。');
      }
    }
    return relation;
  }

  /**
   * One transaction over `relations`. `settle` gives the answer once the transaction completes;
   * `fail` aborts it with that failure. Without a failure of its own, the abort carries `abortMessage`.
   */
  private transaction<T>(
    mode: IDBTransactionMode,
    abortMessage: string,
    work: (store: IDBObjectStore, settle: (answer: () => T) => void, fail: (error: unknown) => void) => void,
  ): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      let transaction: IDBTransaction;
      try {
        transaction = this.database.transaction('relations', mode);
      } catch (error) {
        reject(failed(mode === 'readonly' ? '本機概念連結讀取失敗。' : '本機概念連結保存失敗。', error));
        return;
      }
      let failure: unknown;
      let answer: (() => T) | undefined;
      const fail = (error: unknown) => {
        failure ??= error;
        try {
          transaction.abort();
        } catch {
          // Already finished: the abort handler below reports the failure.
        }
      };
      transaction.oncomplete = () => {
        if (answer) resolve(answer());
        else reject(failed(abortMessage));
      };
      transaction.onabort = () => {
        const error = failure ?? transaction.error;
        if (error instanceof SourceResearchStorageError) reject(error);
        else if (error) reject(failed(mode === 'readonly' ? '本機概念連結讀取失敗。' : '本機概念連結保存失敗。', error));
        else reject(failed(abortMessage));
      };
      transaction.onerror = (event) => {
        event.preventDefault();
        fail((event.target as IDBRequest | null)?.error ?? transaction.error);
      };
      try {
        work(transaction.objectStore('relations'), (value) => {
          answer = value;
        }, fail);
      } catch (error) {
        fail(error);
      }
    });
  }
}

/** A relation check's refusal as the store reports it. */
function provenanceOf(error: unknown): unknown {
  if (error instanceof SourceResearchValidationError) {
    return new SourceResearchStorageError('relation-provenance', error.message);
  }
  return error;
}
