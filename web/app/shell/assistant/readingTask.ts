// The reading assistant's one task: its scope, the blocks it reads, the cached or asked answer, and
// the streamed partial answer shown while it arrives.
import type { AgentApiClient } from '../../../api';
import {
  isVerifiedResponse,
  learningCacheKey,
  type AcademicDomain,
  type ContentBlock,
  type LearningMode,
  type LearningResponse,
  type LearningResponseSection,
  type ReaderStore,
  type ReadingScope,
  type SourceAnchor,
  type TargetLanguage,
} from '../../../store';
import { anchorAsContentBlock } from '../../../study';
import type { LearningAction } from '../../../study';
import { cancellation } from '../bookGuard';

export type ScopeKind = ReadingScope['kind'];
export type TaskStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface ReadingTask {
  taskId: string;
  title: string;
  selectedText?: string;
  /** 1-based. */
  pageNumber: number;
  scope: ReadingScope;
  status: TaskStatus;
  response?: LearningResponse;
  message?: string;
}

export const MAX_TASK_PAGES = 12;
export const MAX_TASK_BLOCKS = 400;
export const KEPT_RESULTS = 500;

export const emptyScopeMessage = '目前範圍沒有足夠的可讀原文，請縮小範圍或改選其他段落。';
export const taskFailedMessage = '無法建立這次學習任務。';
export const noBookMessage = '尚未載入文件。';

export type SelectionAction = LearningAction;

export type ScopeAction = 'guide' | 'note' | 'discussion';
export const scopeActions: Readonly<Record<ScopeAction, { label: string; word: string }>> = {
  guide: { label: '開始導讀', word: '導讀' },
  note: { label: '整理筆記', word: '筆記' },
  discussion: { label: '跟我討論', word: '討論' },
};

/** The prompt of an explain over the reader's own selection (translated text or source text). */
export function explainSelectionPrompt(kind: string, text: string): string {
  const what = kind === 'translation' ? '譯文' : '文字';
  return `請解說讀者選取的${what}，只針對選取範圍說明；以提供的原文內容核對，不把譯文當成原始證據。讀者選取：\n${text}`;
}

/** The prompt of a question on a selection. */
export function selectionQuestionPrompt(selectedText: string, question: string): string {
  return `讀者選取的文字：\n${selectedText}\n\n讀者問題：${question}\n請針對選取內容回答，以提供的原文核對；譯文不是原始證據。`;
}

export function truncationWarning(firstPage: number, lastPage: number): string {
  return `範圍較長，目前先分析第 ${firstPage + 1}–${lastPage + 1} 頁；可再繼續下一段。`;
}

export interface TaskBlocks {
  blocks: ContentBlock[];
  /** The scope as sent: `pageEnd` shortened to the last page read when the task was truncated. */
  scope: ReadingScope;
  truncated: boolean;
  lastPage: number;
}

/**
 * The blocks a task or concept map reads: the first 12 pages of the scope and at most 400 of their
 * paragraphs. `readPages` gives the paragraph blocks of a page range in reading order.
 */
export async function collectScopeBlocks(
  scope: ReadingScope,
  readPages: (first: number, last: number) => Promise<ContentBlock[]>,
): Promise<TaskBlocks> {
  let lastPage = Math.min(scope.pageEnd, scope.pageStart + MAX_TASK_PAGES - 1);
  let blocks = await readPages(scope.pageStart, lastPage);
  let cut = false;
  if (blocks.length > MAX_TASK_BLOCKS) {
    blocks = blocks.slice(0, MAX_TASK_BLOCKS);
    lastPage = blocks[blocks.length - 1]!.pageIndex;
    cut = true;
  }
  const truncated = cut || lastPage < scope.pageEnd;
  return { blocks, scope: truncated ? { ...scope, pageEnd: lastPage } : scope, truncated, lastPage };
}

export interface ReadingTaskDeps {
  /** The open book's document id, or none. */
  documentId(): string | undefined;
  /** A check that holds while the book and account are the ones noted now. */
  noteGeneration(): () => boolean;
  store(): Promise<ReaderStore | undefined>;
  readPages(first: number, last: number): Promise<ContentBlock[]>;
  createClient(): Promise<AgentApiClient>;
  settings(): { targetLanguage: TargetLanguage; academicDomain: AcademicDomain };
  now?: () => string;
}

export interface ReadingTaskRequest {
  mode: LearningMode;
  scope: ReadingScope;
  taskId: string;
  signal: AbortSignal;
  prompt?: string;
  anchor?: SourceAnchor;
  onSection?: (section: LearningResponseSection, index: number) => void;
}

export interface ReadingTaskResult {
  response: LearningResponse;
  truncated: boolean;
}

/** Runs one reading task: the cached answer when there is one, else the service's, cached when verified. */
export async function runReadingTask(deps: ReadingTaskDeps, request: ReadingTaskRequest): Promise<ReadingTaskResult> {
  const documentId = deps.documentId();
  if (!documentId) throw new Error(noBookMessage);
  const now = deps.now ?? (() => new Date().toISOString());
  const holds = deps.noteGeneration();
  const storePromise = deps.store().catch(() => undefined);
  const check = () => {
    if (request.signal.aborted || !holds()) throw cancellation('Reading task cancelled');
  };
  check();

  let taken: TaskBlocks;
  if (request.anchor) {
    taken = { blocks: [anchorAsContentBlock(request.anchor)], scope: request.scope, truncated: false, lastPage: request.scope.pageEnd };
  } else {
    taken = await collectScopeBlocks(request.scope, deps.readPages);
    check();
  }
  const { blocks, scope, truncated, lastPage } = taken;
  if (blocks.length === 0) throw new Error(emptyScopeMessage);

  const client = await deps.createClient();
  const { targetLanguage, academicDomain } = deps.settings();
  const [store, contract] = await Promise.all([storePromise, client.contract().catch(() => null)]);
  check();

  const key =
    store && contract
      ? learningCacheKey({
          blocks,
          mode: request.mode,
          scopeLabel: request.scope.label,
          question: request.prompt,
          modelId: contract.model,
          promptVersion: contract.promptVersion,
          targetLanguage,
          domain: academicDomain,
        })
      : undefined;
  const withWarning = (response: LearningResponse): LearningResponse =>
    truncated ? { ...response, warnings: [...response.warnings, truncationWarning(request.scope.pageStart, lastPage)] } : response;

  if (store && key) {
    const cached = await store.getResult(key).catch(() => undefined);
    check();
    if (cached && cached.documentId === documentId) {
      void store.putResult({ ...cached, lastUsedAt: now() }).catch(() => undefined);
      return { response: withWarning(cached.response), truncated };
    }
  }

  const body = {
    taskId: request.taskId,
    mode: request.mode as Exclude<LearningMode, 'study'>,
    scope,
    blocks,
    question: request.prompt,
    targetLanguage,
    domain: academicDomain,
  };
  const onSection = request.onSection;
  const result = onSection
    ? await client.runLearningStream(
        body,
        (section, index) => {
          check();
          onSection(section, index);
        },
        { signal: request.signal },
      )
    : await client.runLearning(body, { signal: request.signal });
  check();

  if (store && key && !truncated && isVerifiedResponse(result.response)) {
    const at = now();
    await store
      .putResult({
        key,
        documentId,
        response: result.response,
        provider: result.provider,
        model: result.model,
        promptVersion: result.promptVersion,
        createdAt: at,
        lastUsedAt: at,
      })
      .then(() => void store.pruneResults(documentId, KEPT_RESULTS).catch(() => undefined))
      .catch(() => undefined);
  }
  return { response: withWarning(result.response), truncated };
}

/** The partial answer with streamed section `index` placed; a new answer when there is none yet. */
export function placeStreamedSection(
  task: Pick<ReadingTask, 'taskId' | 'title'> & { response?: LearningResponse },
  mode: LearningMode,
  section: LearningResponseSection,
  index: number,
): LearningResponse {
  const base: LearningResponse = task.response ?? {
    taskId: task.taskId,
    mode,
    title: task.title,
    summary: '',
    method: 'faithful-translation',
    sections: [],
    followUp: '',
    verificationStatus: 'verified',
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
    glossaryAdditions: [],
  };
  const sections = [...base.sections];
  sections[index] = { heading: section.heading, body: section.body, evidence: section.evidence };
  return { ...base, sections, captionTranslations: [], glossaryAdditions: [] };
}

export function failureMessage(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message.length > 0 ? message : taskFailedMessage;
}

