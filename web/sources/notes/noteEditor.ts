import { randomId } from '../../store';
import { locatorKey, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import type { ReadableSourceStore } from '../store/readableSourceStore';
import type { ReadableNote } from './noteRecords';

/** What the note editor needs of the workspace around it. */
export interface NoteWorkspace {
  store(): ReadableSourceStore | null;
  document(): ReadableDocument | null;
  /** Changes whenever the open document or the account changes. */
  generation(): number;
  /** Runs the workspace's exclusive operation; its failures are shown as the workspace's message. */
  runExclusive(work: () => Promise<void>): Promise<void>;
  setMessage(message: string): void;
  setNotes(notes: ReadableNote[]): void;
  goToBlock(block: ReadableBlock): void;
}

export interface NoteEditorState {
  /** The block being annotated; the editor is open while there is one. */
  block: ReadableBlock | null;
  text: string;
  status: string;
}

export const noteEditorTexts = {
  restored: '已恢復保存的草稿',
  unreadable: '草稿無法讀取，請重新開啟。',
  saving: '草稿儲存中…',
  saved: '草稿已保存',
  unsaved: '草稿尚未保存，請稍後再試。',
  storeMissing: '本機儲存尚未準備好。',
  noteSaved: '筆記已保存，原文定位也已保留。',
} as const;

export const noteBodyLimit = 12_000;

/**
 * The note editor of a readable source: the text typed for each block is kept as a draft,
 * stored on every change in order, restored when the block's editor opens again, and deleted
 * together with the saved note.
 */
export class NoteEditor {
  private readonly draftCache = new Map<string, string>();
  private readonly listeners = new Set<() => void>();
  private sequence = 0;
  private state: NoteEditorState = { block: null, text: '', status: '' };

  constructor(private readonly workspace: NoteWorkspace) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): NoteEditorState => this.state;

  /** Opens the editor for a block with its cached text, then restores its stored draft. */
  open(block: ReadableBlock): void {
    const sequence = ++this.sequence;
    this.update({ block, text: this.draftCache.get(block.blockId) ?? '', status: '' });
    this.workspace.goToBlock(block);
    const store = this.workspace.store();
    const document = this.workspace.document();
    if (!store || !document) return;
    const generation = this.workspace.generation();
    const stillHere = () => this.workspace.generation() === generation && this.state.block === block;
    store.getDraft(document.id, document.hash, block.locator).then(
      (draft) => {
        if (!draft || !stillHere() || this.sequence !== sequence) return;
        this.draftCache.set(block.blockId, draft.body);
        this.update({ text: draft.body, status: noteEditorTexts.restored });
      },
      () => {
        if (stillHere()) this.update({ status: noteEditorTexts.unreadable });
      },
    );
  }

  /** Shows the text and stores it as the block's draft; every change is one draft write, in order. */
  change(text: string): void {
    this.update({ text });
    const { block } = this.state;
    const store = this.workspace.store();
    const document = this.workspace.document();
    if (!block || !store || !document) return;
    const sequence = ++this.sequence;
    const generation = this.workspace.generation();
    this.draftCache.set(block.blockId, text);
    this.update({ status: noteEditorTexts.saving });
    const settled = (status: string) => {
      if (this.workspace.generation() === generation && this.sequence === sequence && this.state.block === block) {
        this.update({ status });
      }
    };
    store
      .putDraft({ documentId: document.id, documentHash: document.hash, locator: block.locator, body: text })
      .then(() => settled(noteEditorTexts.saved), () => settled(noteEditorTexts.unsaved));
  }

  canSave(busy: boolean): boolean {
    return !busy && this.state.text.trim().length > 0;
  }

  /** Saves the note; its draft is deleted in the same write, after every draft write of the block. */
  save(): Promise<void> {
    return this.workspace.runExclusive(async () => {
      const store = this.workspace.store();
      if (!store) throw new Error(noteEditorTexts.storeMissing);
      const document = this.workspace.document();
      const { block } = this.state;
      const body = this.state.text.trim();
      if (!document || !block || !body) return;
      const generation = this.workspace.generation();
      const unchanged = () => this.workspace.generation() === generation && this.workspace.document() === document;
      await store.putNote(
        {
          noteId: randomId(),
          documentId: document.id,
          documentHash: document.hash,
          locator: block.locator,
          sourceExcerpt: block.text,
          body,
        },
        { clearDraft: true },
      );
      // The note holds the text now: its draft is gone from the store, and so from the cache.
      this.draftCache.delete(block.blockId);
      if (!unchanged()) return;
      const notes = await store.listNotes(document.id);
      if (!unchanged()) return;
      this.workspace.setNotes(notes);
      this.sequence += 1;
      this.update({ block: null, text: '', status: '' });
      this.workspace.setMessage(noteEditorTexts.noteSaved);
    });
  }

  /** Forgets the annotated block; the cached text and the stored draft stay. */
  close(): void {
    this.update({ block: null });
  }

  /** Clears the cached texts, for a change of account. */
  clearCache(): void {
    this.draftCache.clear();
  }

  private update(changes: Partial<NoteEditorState>): void {
    this.state = { ...this.state, ...changes };
    for (const listener of this.listeners) listener();
  }
}

/** The block a note points to: the one whose locator equals the note's. */
export function findNoteBlock(document: ReadableDocument, note: Pick<ReadableNote, 'locator'>): ReadableBlock | undefined {
  const key = locatorKey(note.locator);
  return document.sections.flatMap((section) => section.blocks).find((block) => locatorKey(block.locator) === key);
}

/** The label of the notes button: "筆記 " and the count, nothing after the space without notes. */
export function notesButtonLabel(count: number): string {
  return `筆記 ${count > 0 ? count : ''}`;
}
