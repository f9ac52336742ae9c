// The state of everything the reader sees, held outside React so that the shell's operations are
// plain functions a Node test runs; the shell component subscribes to it and only renders it.
import type {
  BookProfile,
  ContentBlock,
  DocumentSection,
  Flashcard,
  GlossaryTerm,
  ReaderStore,
  ReadingView,
  SourceAnchor,
  StudyNote,
  UserOverride,
} from '../../store';
import type { ConceptMap } from '../../store';
import type { CaptureSource } from '../../study';

export type { CaptureSource };
import type { LocalPdf } from '../../pdf';
import type { TranslationAuthorization, TranslationOverrideTarget } from '../../translation';
import type { ReadingTask, ScopeKind } from './assistant/readingTask';

export interface ReadyDocument {
  /** The shelf title when the stored record has one, else the resolved PDF title. */
  title: string;
  documentId: string;
  documentHash: string;
  handle: LocalPdf;
}

export type DocumentState =
  | { status: 'empty' }
  | { status: 'loading'; fileName: string }
  | { status: 'ready'; value: ReadyDocument }
  | { status: 'error'; message: string };

export interface VisiblePosition {
  documentId: string;
  navigationPage: number;
  pageIndex: number;
  offset: number;
}

export type OutlineStatus = 'idle' | 'loading' | 'ready';

export const panelNames = [
  'workspace',
  'assistant',
  'scopeMenu',
  'overflow',
  'toolsGuide',
  'settings',
  'account',
  'shelfManager',
  'flashcards',
  'studyCapture',
  'notesReview',
  'readAloud',
  'overview',
  'conceptMap',
  'glossary',
  'correction',
  'termEditor',
  'sectionSheet',
  'chapterSheet',
] as const;
export type PanelName = (typeof panelNames)[number];
export type Panels = Readonly<Record<PanelName, boolean>>;

export const closedPanels: Panels = Object.freeze(
  Object.fromEntries(panelNames.map((name) => [name, false])) as Record<PanelName, boolean>,
);

/** The panels of the open book that every open and every return to the shelf closes. */
export const bookPanels: readonly PanelName[] = [
  'assistant',
  'studyCapture',
  'sectionSheet',
  'chapterSheet',
  'toolsGuide',
  'glossary',
  'termEditor',
  'correction',
  'flashcards',
];

export interface PassageTarget {
  contentHash: string;
  pageIndex: number;
  blockId: string;
  excerpt: string;
}

/** What the open book brings with it from its store. */
export interface BookData {
  store: ReaderStore | undefined;
  glossary: GlossaryTerm[];
  profile: BookProfile | undefined;
  cards: Flashcard[];
  notes: StudyNote[];
  overrides: UserOverride[];
}

export const emptyBookData: BookData = { store: undefined, glossary: [], profile: undefined, cards: [], notes: [], overrides: [] };

export type ConceptMapState =
  | { status: 'idle' }
  | { status: 'loading' }
  /** `sectionId`: the section or chapter the map covers, when its scope is one. */
  | { status: 'ready'; map: ConceptMap; blocks: ContentBlock[]; sectionId?: string }
  | { status: 'error'; code: ConceptMapErrorCode };

/** Why a concept map failed: nobody is signed in, or anything else. */
export type ConceptMapErrorCode = 'concept-map-sign-in' | 'concept-map-failed';

export interface ShellState {
  document: DocumentState;
  pageIndex: number;
  /**
   * The section the reader opened by its identity (from the contents, the rail, the section sheet
   * or the next-chapter button): while it holds the page, its chapter is the one read, also on a
   * page it shares with the section before it. Nothing when the reader came by page alone.
   */
  openedSectionId: string | undefined;
  lastReadPageIndex: number;
  resumeOffset: number;
  visiblePosition: VisiblePosition | undefined;
  pageMode: boolean;
  view: ReadingView;
  sourceReading: boolean;
  zoom: number;
  activeBlock: { blockId: string; source: 'notes' | 'reader' } | undefined;
  authorization: TranslationAuthorization;
  arrivalCard: boolean;
  outlineStatus: OutlineStatus;
  outlineSections: DocumentSection[];
  /** The open book's cover as a data URL, written with the reading position. */
  coverDataUrl: string | undefined;
  panels: Panels;
  /** The page view's status line about a marked source passage. */
  sourceStatus: string | undefined;
  markedAnchor: SourceAnchor | undefined;
  task: ReadingTask | undefined;
  scopeKind: ScopeKind;
  selection: SourceAnchor | undefined;
  pendingPassage: PassageTarget | undefined;
  book: BookData;
  capture: { source: CaptureSource | undefined; mode: 'note' | 'card' };
  conceptMap: ConceptMapState;
  composer: string;
  glossaryMessage: string | undefined;
  /** The term the glossary term editor is open on, with the reader's correction in force. */
  termEdit: { term: GlossaryTerm; revision: UserOverride | undefined } | undefined;
  /** The passage the translation editor is open on, with the reader's correction in force. */
  translationEdit: { target: TranslationOverrideTarget; revision: UserOverride | undefined } | undefined;
  reviewRequest: number;
  /** The chapter rail's search text, kept across page mode for the open book. */
  chapterQuery: string;
  /** A short outcome the reader is told at the foot of the window (a saved note), or none. */
  notice: string | undefined;
}

export const initialShellState: ShellState = {
  document: { status: 'empty' },
  pageIndex: 0,
  openedSectionId: undefined,
  lastReadPageIndex: 0,
  resumeOffset: 0,
  visiblePosition: undefined,
  pageMode: false,
  view: 'reflow',
  sourceReading: false,
  zoom: 1,
  activeBlock: undefined,
  authorization: 'not-authorized',
  arrivalCard: false,
  outlineStatus: 'idle',
  outlineSections: [],
  coverDataUrl: undefined,
  panels: closedPanels,
  sourceStatus: undefined,
  markedAnchor: undefined,
  task: undefined,
  scopeKind: 'section',
  selection: undefined,
  pendingPassage: undefined,
  book: emptyBookData,
  capture: { source: undefined, mode: 'note' },
  conceptMap: { status: 'idle' },
  composer: '',
  glossaryMessage: undefined,
  termEdit: undefined,
  translationEdit: undefined,
  reviewRequest: 0,
  chapterQuery: '',
  notice: undefined,
};

export type ShellPatch = Partial<ShellState> | ((state: ShellState) => Partial<ShellState>);

export interface ShellStore {
  get(): ShellState;
  set(patch: ShellPatch): void;
  subscribe(listener: () => void): () => void;
}

export function createShellStore(initial: ShellState = initialShellState): ShellStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      const changes = typeof patch === 'function' ? patch(state) : patch;
      state = { ...state, ...changes };
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The panels with `names` set to `open`. */
export function withPanels(panels: Panels, names: readonly PanelName[], open: boolean): Panels {
  const next = { ...panels };
  for (const name of names) next[name] = open;
  return next;
}

export function readyDocument(state: ShellState): ReadyDocument | undefined {
  return state.document.status === 'ready' ? state.document.value : undefined;
}
