// The capture sheet's logic without a DOM: which draft belongs to the passage and mode, a write
// per edit on the draft key's chain, flushes, the save with its snapshot and the deletion of the
// draft after it. Every asynchronous result is applied only while the key and the generation it
// started with still hold, so nothing late speaks for newer text.
import { randomId, type ReaderStore, type StudyDraft } from '../../store';
import {
  captureBlockId,
  draftKey,
  emptyFields,
  hasContent,
  sourceIdentity,
  storedDraftKey,
  type CaptureSource,
  type DraftFields,
  type DraftKind,
} from './draftIdentity';

export type DraftStore = Pick<ReaderStore, 'listStudyDraftsOnPage' | 'putStudyDraft' | 'deleteStudyDraft'>;

export type CaptureMode = DraftKind | 'list';

export type DraftStatus =
  | { kind: 'idle' }
  | { kind: 'loading' }
  | { kind: 'saving' }
  | { kind: 'saved' }
  | { kind: 'unavailable' }
  | { kind: 'error'; message: string; origin: 'load' | 'write' };

export const draftStatusTexts = {
  loading: '正在載入草稿…',
  saving: '草稿儲存中…',
  saved: '草稿已保存',
  unavailable: '此裝置無法保存草稿',
  loadFailed: '草稿讀取失敗，請重試。',
  writeFailed: '草稿保存失敗，請重試。',
  saveFailed: '儲存失敗，請再試一次。',
  noteCleanupFailed: '筆記已儲存，草稿清理失敗',
  cardCleanupFailed: '卡片已儲存，草稿清理失敗',
} as const;

export interface CaptureState {
  source: CaptureSource | undefined;
  mode: CaptureMode;
  generation: number;
  fields: DraftFields;
  status: DraftStatus;
  saving: boolean;
  message: string | undefined;
  cleanupPending: boolean;
}

export interface CaptureActions {
  saveNote(source: CaptureSource, body: string): Promise<unknown>;
  saveCard(source: CaptureSource, front: string, back: string): Promise<unknown>;
  close(): void;
}

/** What the sheet remembers for one draft key; it outlives generations. */
interface DraftMemory {
  source: CaptureSource;
  kind: DraftKind;
  draftId: string | undefined;
  createdAt: string | undefined;
  baseHash: string | undefined;
  fields: DraftFields;
  revision: number;
  chain: Promise<unknown>;
  deleted: number | undefined;
  beingDeleted: number | undefined;
}

interface SaveSnapshot {
  key: string | undefined;
  generation: number;
  revision: number;
  draftId: string | undefined;
  store: DraftStore | undefined;
  kind: DraftKind;
}

export class StudyCapture {
  private readonly memory = new Map<string, DraftMemory>();
  private readonly listeners = new Set<() => void>();
  private state: CaptureState;
  private identity: string | undefined;
  private initialMode: DraftKind = 'note';
  private pendingCleanup: SaveSnapshot | undefined;
  private open = true;

  constructor(
    private readonly documentId: string | undefined,
    private readonly store: DraftStore | undefined,
    private readonly actions: CaptureActions,
  ) {
    this.state = {
      source: undefined,
      mode: 'list',
      generation: 0,
      fields: emptyFields,
      status: { kind: 'idle' },
      saving: false,
      message: undefined,
      cleanupPending: false,
    };
  }

  getState = (): CaptureState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The passage and initial mode the shell gives; a change of either starts the sheet over. */
  setSource(source: CaptureSource | undefined, initialMode: DraftKind = 'note'): void {
    const identity = source ? sourceIdentity(this.documentId ?? '', source) : undefined;
    if (this.state.generation > 0 && identity === this.identity && initialMode === this.initialMode) return;
    this.identity = identity;
    this.initialMode = initialMode;
    this.pendingCleanup = undefined;
    this.startGeneration(source, source ? initialMode : 'list', { message: undefined, cleanupPending: false });
  }

  /** The reader chose the other form with the mode buttons. */
  setMode(mode: DraftKind): void {
    if (!this.state.source || mode === this.state.mode) return;
    this.startGeneration(this.state.source, mode, {});
  }

  edit(field: keyof DraftFields, value: string): void {
    const key = this.currentKey();
    const memory = key ? this.memoryFor(key) : undefined;
    if (!key || !memory) return;
    memory.fields = { ...memory.fields, [field]: value };
    memory.revision += 1;
    this.update({ fields: memory.fields });
    if (!this.store || !this.documentId) {
      this.update({ status: { kind: 'unavailable' } });
      return;
    }
    void this.write(key, this.state.generation, memory.revision, memory.fields);
  }

  /** Writes the remembered text of the current draft, unless its draft was deleted after a save. */
  flush(): void {
    const key = this.currentKey();
    const memory = key ? this.memory.get(key) : undefined;
    const generation = this.state.generation;
    if (!key || !memory || !this.store || !this.documentId) return;
    if (memory.deleted === generation || memory.beingDeleted === generation) return;
    if (hasContent(memory.fields)) void this.write(key, generation, memory.revision, memory.fields);
  }

  /** The sheet went away (closed or unmounted): flush, then apply nothing more. */
  dispose(): void {
    if (!this.open) return;
    this.flush();
    this.open = false;
    this.listeners.clear();
  }

  canSave(): boolean {
    const { source, mode, fields, saving, status } = this.state;
    if (!source || saving || status.kind === 'loading' || mode === 'list') return false;
    return mode === 'note' ? fields.body.trim().length > 0 : fields.front.trim().length > 0 && fields.back.trim().length > 0;
  }

  async submit(): Promise<void> {
    const source = this.state.source;
    if (!source || !this.canSave() || this.state.mode === 'list') return;
    const kind = this.state.mode;
    const key = this.currentKey();
    const memory = key ? this.memoryFor(key) : undefined;
    const snapshot: SaveSnapshot = {
      key,
      generation: this.state.generation,
      revision: memory?.revision ?? 0,
      draftId: memory?.draftId,
      store: this.store,
      kind,
    };
    const fields = this.state.fields;
    this.pendingCleanup = undefined;
    this.update({ saving: true, message: undefined, cleanupPending: false });
    try {
      if (kind === 'note') await this.actions.saveNote(source, fields.body.trim());
      else await this.actions.saveCard(source, fields.front.trim(), fields.back.trim());
    } catch {
      if (this.holds(snapshot, false)) this.update({ message: draftStatusTexts.saveFailed });
      this.endSaving();
      return;
    }
    let done: boolean;
    try {
      done = await this.deleteAfterSave(snapshot);
    } catch {
      if (this.holds(snapshot, false)) {
        this.pendingCleanup = snapshot;
        this.update({ message: cleanupMessage(kind), cleanupPending: true });
      }
      this.endSaving();
      return;
    }
    const close = this.holds(snapshot, done);
    this.endSaving();
    if (close) this.actions.close();
  }

  /** The draft status's "重試": reload after a load error, write again after a write error. */
  retry(): void {
    const status = this.state.status;
    if (status.kind !== 'error') return;
    if (status.origin === 'load') {
      this.load();
      return;
    }
    const key = this.currentKey();
    const memory = key ? this.memory.get(key) : undefined;
    if (key && memory && this.store) void this.write(key, this.state.generation, memory.revision, memory.fields);
  }

  async retryCleanup(): Promise<void> {
    const snapshot = this.pendingCleanup;
    if (!snapshot) return;
    let done: boolean;
    try {
      done = await this.deleteAfterSave(snapshot);
    } catch {
      if (this.open && this.pendingCleanup === snapshot) this.update({ message: cleanupMessage(snapshot.kind), cleanupPending: true });
      return;
    }
    if (this.pendingCleanup !== snapshot) return;
    this.pendingCleanup = undefined;
    this.update({ cleanupPending: false, message: undefined });
    if (done && this.holds(snapshot, true)) this.actions.close();
  }

  private startGeneration(source: CaptureSource | undefined, mode: CaptureMode, extra: Partial<CaptureState>): void {
    const key = source && mode !== 'list' ? draftKey(mode, this.documentId ?? '', source) : undefined;
    const memory = key ? this.memoryFor(key, source, mode as DraftKind) : undefined;
    this.update({
      ...extra,
      source,
      mode,
      generation: this.state.generation + 1,
      fields: memory?.fields ?? emptyFields,
      status: { kind: 'idle' },
    });
    this.load();
  }

  private load(): void {
    const { source, mode, generation } = this.state;
    const key = this.currentKey();
    if (!source || mode === 'list' || !key) return;
    const store = this.store;
    const documentId = this.documentId;
    if (!store || !documentId) {
      this.update({ status: { kind: 'unavailable' } });
      return;
    }
    const memory = this.memoryFor(key);
    const revision = memory.revision;
    this.update({ status: { kind: 'loading' } });
    // Kind and page are part of the key, so only the drafts of this page and kind can hold it.
    store.listStudyDraftsOnPage(documentId, mode, source.pageIndex).then(
      (drafts) => {
        if (!this.current(key, generation)) return;
        // So is the excerpt: compare it first, build keys only for the drafts that match.
        const excerpt = source.excerpt.trim();
        const found = drafts.find((draft) => draft.sourceExcerpt === excerpt && storedDraftKey(draft) === key);
        const unchanged = memory.revision === revision;
        if (found) {
          memory.draftId = found.draftId;
          memory.createdAt = found.createdAt;
          memory.baseHash = found.baseHash;
          if (unchanged) {
            memory.fields = { body: found.body, front: found.front, back: found.back };
            this.update({ fields: memory.fields, status: { kind: 'saved' } });
          }
        } else if (unchanged) {
          this.update({ status: { kind: 'idle' } });
        }
      },
      () => {
        if (this.current(key, generation)) {
          this.update({ status: { kind: 'error', message: draftStatusTexts.loadFailed, origin: 'load' } });
        }
      },
    );
  }

  private write(key: string, generation: number, revision: number, fields: DraftFields): Promise<void> {
    const memory = this.memory.get(key)!;
    const store = this.store!;
    const now = new Date().toISOString();
    memory.draftId ??= randomId();
    memory.createdAt ??= now;
    const { source } = memory;
    const blockId = captureBlockId(source);
    const draft: StudyDraft = {
      draftId: memory.draftId,
      documentId: this.documentId!,
      kind: memory.kind,
      pageIndex: source.pageIndex,
      sourceExcerpt: source.excerpt,
      ...(blockId ? { blockId } : {}),
      ...(source.sourceAnchor ? { sourceAnchor: source.sourceAnchor } : {}),
      ...(source.selectedQuote ? { selectedQuote: source.selectedQuote } : {}),
      ...fields,
      ...(memory.baseHash !== undefined ? { baseHash: memory.baseHash } : {}),
      createdAt: memory.createdAt,
      updatedAt: now,
    };
    if (this.current(key, generation)) this.update({ status: { kind: 'saving' } });
    const speaksForLatest = () => this.current(key, generation) && memory.revision === revision;
    return this.enqueue(memory, () => store.putStudyDraft(draft)).then(
      () => {
        if (speaksForLatest()) this.update({ status: { kind: 'saved' } });
      },
      () => {
        if (speaksForLatest()) {
          this.update({ status: { kind: 'error', message: draftStatusTexts.writeFailed, origin: 'write' } });
        }
      },
    );
  }

  /** Deletes the saved passage's draft unless it was edited meanwhile; true when it is gone. */
  private async deleteAfterSave(snapshot: SaveSnapshot): Promise<boolean> {
    const { key, store, generation, revision, draftId } = snapshot;
    if (!key || !store) return false;
    const memory = this.memoryFor(key);
    if (!draftId) {
      if (memory.revision !== revision || memory.draftId !== undefined) return false;
      memory.deleted = generation;
      return true;
    }
    memory.beingDeleted = generation;
    const untouched = () => memory.revision === revision && memory.draftId === draftId;
    try {
      const done = await this.enqueue(memory, async () => {
        if (!untouched()) return false;
        await store.deleteStudyDraft(draftId);
        if (!untouched()) return false;
        memory.draftId = undefined;
        memory.createdAt = undefined;
        memory.baseHash = undefined;
        return true;
      });
      if (done) memory.deleted = generation;
      return done;
    } finally {
      if (memory.beingDeleted === generation) memory.beingDeleted = undefined;
    }
  }

  /** Runs `step` after the key's previous write or deletion has settled, whatever its outcome. */
  private enqueue<T>(memory: DraftMemory, step: () => Promise<T>): Promise<T> {
    const run = memory.chain.then(step, step);
    memory.chain = run.catch(() => undefined);
    return run;
  }

  /** Whether a save's result may still speak: same sheet, generation, key, revision and draft. */
  private holds(snapshot: SaveSnapshot, acceptForgottenDraft: boolean): boolean {
    if (!this.open || this.state.generation !== snapshot.generation) return false;
    if (!snapshot.key) return true;
    const memory = this.memory.get(snapshot.key);
    if (this.currentKey() !== snapshot.key || !memory || memory.revision !== snapshot.revision) return false;
    return memory.draftId === snapshot.draftId || (acceptForgottenDraft && memory.draftId === undefined);
  }

  private endSaving(): void {
    if (this.open) this.update({ saving: false });
  }

  private current(key: string, generation: number): boolean {
    return this.open && this.state.generation === generation && this.currentKey() === key;
  }

  private currentKey(): string | undefined {
    const { source, mode } = this.state;
    return source && mode !== 'list' ? draftKey(mode, this.documentId ?? '', source) : undefined;
  }

  private memoryFor(key: string, source?: CaptureSource, kind?: DraftKind): DraftMemory {
    let memory = this.memory.get(key);
    if (!memory) {
      memory = {
        source: source ?? this.state.source!,
        kind: kind ?? (this.state.mode as DraftKind),
        draftId: undefined,
        createdAt: undefined,
        baseHash: undefined,
        fields: emptyFields,
        revision: 0,
        chain: Promise.resolve(),
        deleted: undefined,
        beingDeleted: undefined,
      };
      this.memory.set(key, memory);
    }
    return memory;
  }

  private update(patch: Partial<CaptureState>): void {
    if (!this.open) return;
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }
}

function cleanupMessage(kind: DraftKind): string {
  return kind === 'note' ? draftStatusTexts.noteCleanupFailed : draftStatusTexts.cardCleanupFailed;
}
