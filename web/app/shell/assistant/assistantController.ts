// The reading assistant's intents: the selection tools, the chapter desk's explain, the composer,
// the scope menu and actions, and concept maps. One task and one concept map at a time; each new one
// aborts the one before, and a late section or answer of a replaced task is dropped by its id.
import type { ConceptMap } from '../../../store';
import { isSignInRequired, type AgentApiClient } from '../../../api';
import { randomId, type AcademicDomain, type LearningMode, type ReadingScope, type SourceAnchor, type SourceLanguage, type TargetLanguage } from '../../../store';
import { withPanels, type ShellStore } from '../shellState';
import { anchorAsContentBlock, buildLearningScope, type ScopeRange } from '../../../study';
import { learningActionLabels, learningActionModes } from '../../../study';
import {
  collectScopeBlocks,
  explainSelectionPrompt,
  failureMessage,
  placeStreamedSection,
  runReadingTask,
  scopeActions,
  selectionQuestionPrompt,
  type ReadingTask,
  type ReadingTaskDeps,
  type ScopeAction,
  type ScopeKind,
  type SelectionAction,
} from './readingTask';

export interface ExplainedSelection {
  text: string;
  /** "translation" when the reader selected translated text. */
  kind: string;
  sources: { pageIndex: number; excerpt: string; blockId?: string }[];
}

export interface AssistantDeps extends ReadingTaskDeps {
  shell: ShellStore;
  /** The section and chapter that contain a page of the open book. */
  rangesAt(page: number): { section: ScopeRange | undefined; chapter: ScopeRange | undefined };
  /** The page the reader is on (the visible position's page in chapter reading). */
  readingPage(): number;
  settings(): { targetLanguage: TargetLanguage; academicDomain: AcademicDomain; sourceLanguage?: SourceLanguage };
  createClient(): Promise<AgentApiClient>;
  nextFrame(run: () => void): void;
  focusComposer(): void;
}

export function createAssistant(deps: AssistantDeps) {
  const { shell } = deps;
  let taskAbort: AbortController | undefined;
  let mapAbort: AbortController | undefined;

  const documentId = () => deps.documentId();
  const setTask = (task: ReadingTask | undefined) => shell.set({ task });
  const updateTask = (taskId: string, change: (task: ReadingTask) => ReadingTask) =>
    shell.set((state) => (state.task?.taskId === taskId ? { task: change(state.task) } : {}));

  function scopeFor(kind: ScopeKind, page: number, selection: SourceAnchor | undefined): ReadingScope | undefined {
    const id = documentId();
    if (!id) return undefined;
    const { section, chapter } = deps.rangesAt(page);
    return buildLearningScope(kind, id, page, selection, section, chapter);
  }

  function currentScope(): ReadingScope | undefined {
    const state = shell.get();
    return scopeFor(state.scopeKind, state.pageIndex, state.selection);
  }

  function abortTask(): void {
    taskAbort?.abort();
    taskAbort = undefined;
  }

  /** Aborts and forgets the task; clears the selection and the scope kind (every open and return to the shelf). */
  function reset(): void {
    abortTask();
    shell.set({ task: undefined, selection: undefined, scopeKind: 'section' });
  }

  async function startReadingTask(mode: LearningMode, scope: ReadingScope, taskId: string, prompt?: string, anchor?: SourceAnchor): Promise<void> {
    abortTask();
    const controller = new AbortController();
    taskAbort = controller;
    const live = () => !controller.signal.aborted && shell.get().task?.taskId === taskId;
    try {
      const { response } = await runReadingTask(deps, {
        mode,
        scope,
        taskId,
        signal: controller.signal,
        prompt,
        anchor,
        onSection: (section, index) => {
          if (!live()) return;
          updateTask(taskId, (task) => ({ ...task, response: placeStreamedSection(task, mode, section, index) }));
        },
      });
      if (!controller.signal.aborted) updateTask(taskId, (task) => ({ ...task, status: 'ready', response, message: undefined }));
    } catch (error) {
      if (!controller.signal.aborted) {
        updateTask(taskId, (task) => ({ ...task, status: 'error', response: undefined, message: failureMessage(error) }));
      }
    } finally {
      if (taskAbort === controller) taskAbort = undefined;
    }
  }

  function openSheet(): void {
    shell.set((state) => ({ panels: withPanels(state.panels, ['assistant'], true) }));
  }

  function selectionAction(action: SelectionAction, anchor: SourceAnchor): Promise<void> | void {
    const scope = scopeFor('selection', anchor.pageIndex, anchor);
    if (!scope) return;
    shell.set({ selection: anchor, scopeKind: 'selection' });
    if (action === 'visualize') {
      shell.set((state) => ({ panels: withPanels(state.panels, ['assistant'], false) }));
      return drawConceptMap(scope, anchor);
    }
    openSheet();
    const base = { taskId: randomId(), selectedText: anchor.selectedText, pageNumber: anchor.pageIndex + 1, scope };
    if (action === 'ask') {
      shell.set({ composer: '' });
      setTask({ ...base, title: learningActionLabels.ask, status: 'idle' });
      deps.nextFrame(deps.focusComposer);
      return;
    }
    setTask({ ...base, title: learningActionLabels[action], status: 'loading' });
    return startReadingTask(learningActionModes[action], scope, base.taskId, undefined, anchor);
  }

  function explainSelection(selection: ExplainedSelection): Promise<void> | void {
    const id = documentId();
    if (!id || selection.sources.length === 0) return;
    const pages = selection.sources.map((source) => source.pageIndex);
    const scope: ReadingScope = {
      kind: 'selection',
      documentId: id,
      label: '自行選取的文字',
      pageStart: Math.min(...pages),
      pageEnd: Math.max(...pages),
      anchorIds: [],
    };
    shell.set({ selection: undefined, scopeKind: 'selection' });
    openSheet();
    const taskId = randomId();
    setTask({ taskId, title: '解說選取內容', selectedText: selection.text, pageNumber: scope.pageStart + 1, scope, status: 'loading' });
    return startReadingTask('explain', scope, taskId, explainSelectionPrompt(selection.kind, selection.text));
  }

  function askQuestion(event?: { preventDefault(): void }): Promise<void> | void {
    event?.preventDefault();
    const state = shell.get();
    const question = state.composer.trim();
    if (!question) return;
    const scope = state.task?.scope ?? currentScope() ?? scopeFor('section', state.pageIndex, undefined);
    if (!scope) return;
    const isSelection = scope.kind === 'selection';
    const selectedText = isSelection ? (state.task?.selectedText ?? state.selection?.selectedText ?? '') : undefined;
    const prompt = isSelection ? selectionQuestionPrompt(selectedText ?? '', question) : question;
    const taskId = randomId();
    setTask({
      taskId,
      title: question,
      ...(selectedText ? { selectedText } : {}),
      pageNumber: scope.pageStart + 1,
      scope,
      status: 'loading',
    });
    shell.set({ composer: '' });
    return startReadingTask('ask', scope, taskId, prompt, isSelection ? state.selection : undefined);
  }

  function runScopeAction(action: ScopeAction | 'visualize'): Promise<void> | void {
    const scope = shell.get().task?.scope ?? currentScope();
    if (!scope) return;
    if (action === 'visualize') {
      shell.set((state) => ({ panels: withPanels(state.panels, ['assistant'], false) }));
      return drawConceptMap(scope);
    }
    const taskId = randomId();
    setTask({ taskId, title: `${scope.label} ${scopeActions[action].word}`, pageNumber: scope.pageStart + 1, scope, status: 'loading' });
    return startReadingTask(action, scope, taskId);
  }

  function chooseScope(kind: ScopeKind): void {
    const state = shell.get();
    const task = state.task;
    const keep = kind === 'selection' && task?.scope.kind === 'selection';
    const scope = keep ? task!.scope : scopeFor(kind, state.pageIndex, state.selection);
    const nextTask =
      task && scope
        ? {
            ...task,
            scope,
            selectedText: scope.kind === 'selection' ? (task.selectedText ?? state.selection?.selectedText) : undefined,
          }
        : task;
    shell.set((current) => ({ task: nextTask, scopeKind: kind, panels: withPanels(current.panels, ['scopeMenu'], false) }));
  }

  function guideAsk(): void {
    const page = deps.readingPage();
    const id = documentId();
    if (!id) return;
    const pageScope: ReadingScope = { kind: 'section', documentId: id, label: `目前頁面，第 ${page + 1} 頁`, pageStart: page, pageEnd: page, anchorIds: [] };
    shell.set({ selection: undefined, scopeKind: 'section', composer: '' });
    setTask({ taskId: randomId(), title: '針對內容提問', pageNumber: page + 1, scope: pageScope, status: 'idle' });
    openSheet();
  }

  function guideMap(): Promise<void> | void {
    const page = deps.readingPage();
    const scope = scopeFor('chapter', page, undefined);
    if (scope) return drawConceptMap(scope);
  }

  /** Closing the assistant sheet aborts its task and forgets it. */
  function closeSheet(): void {
    abortTask();
    shell.set((state) => ({ task: undefined, panels: withPanels(state.panels, ['assistant', 'scopeMenu'], false) }));
  }

  async function drawConceptMap(scope: ReadingScope, anchor?: SourceAnchor): Promise<void> {
    mapAbort?.abort();
    const controller = new AbortController();
    mapAbort = controller;
    const holds = deps.noteGeneration();
    const live = () => !controller.signal.aborted && holds();
    shell.set((state) => ({ conceptMap: { status: 'loading' }, panels: withPanels(state.panels, ['conceptMap'], true) }));
    try {
      const blocks = anchor ? [anchorAsContentBlock(anchor)] : (await collectScopeBlocks(scope, deps.readPages)).blocks;
      if (blocks.length === 0) throw new Error('no blocks');
      const client = await deps.createClient();
      const settings = deps.settings();
      const result = await client.runConceptMap(
        {
          taskId: randomId(),
          mode: 'visualize',
          scope,
          blocks,
          domain: settings.academicDomain,
          ...(settings.sourceLanguage ? { sourceLanguage: settings.sourceLanguage } : {}),
          targetLanguage: settings.targetLanguage,
        },
        { signal: controller.signal },
      );
      if (live()) shell.set({ conceptMap: { status: 'ready', map: result.response as ConceptMap, blocks, ...(scope.sectionId ? { sectionId: scope.sectionId } : {}) } });
    } catch (error) {
      if (live()) shell.set({ conceptMap: { status: 'error', code: isSignInRequired(error) ? 'concept-map-sign-in' : 'concept-map-failed' } });
    } finally {
      if (mapAbort === controller) mapAbort = undefined;
    }
  }

  /** Closing the concept-map sheet, or a change of book or account, aborts the map and forgets it. */
  function closeConceptMap(): void {
    mapAbort?.abort();
    mapAbort = undefined;
    shell.set((state) => ({ conceptMap: { status: 'idle' }, panels: withPanels(state.panels, ['conceptMap'], false) }));
  }

  return {
    reset,
    abortTask,
    currentScope,
    startReadingTask,
    selectionAction,
    explainSelection,
    askQuestion,
    runScopeAction,
    chooseScope,
    guideAsk,
    guideMap,
    closeSheet,
    drawConceptMap,
    closeConceptMap,
  };
}

export type Assistant = ReturnType<typeof createAssistant>;
