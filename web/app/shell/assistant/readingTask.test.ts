import { randomUUID } from 'node:crypto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { createTranslationStandIn, faults, type TranslationStandIn } from '../../../../tools/stand-in/translationStandIn';
import { createAgentApiClient } from '../../../api/testing/agentFixtures';
import { ReaderStore, type ContentBlock, type ReadingScope } from '../../../store';
import { documentId } from '../../../store/testing/testFixtures';
import { createShellStore, type ShellStore } from '../shellState';
import { createAssistant, type Assistant } from './assistantController';
import { emptyScopeMessage, runReadingTask, type ReadingTaskDeps } from './readingTask';
import { waitUntil } from '../../../testing/waitUntil';

function block(pageIndex: number, order: number): ContentBlock {
  return {
    blockId: randomUUID(),
    documentId,
    pageIndex,
    kind: 'paragraph',
    source: 'pdf-text-layer',
    text: `Paragraph ${order} of page ${pageIndex + 1} explains the measured effect.`,
    rect: { x: 0.1, y: 0.1, width: 0.8, height: 0.1 },
    readingOrder: order,
    confidence: 1,
  };
}

/** A book of `pages` pages with `perPage` paragraphs each; blocks are made once, so a page reads the same twice. */
function book(pages: number, perPage: number) {
  const byPage = Array.from({ length: pages }, (_, page) => Array.from({ length: perPage }, (_, order) => block(page, order)));
  const reads: [number, number][] = [];
  return {
    reads,
    readPages: async (first: number, last: number) => {
      reads.push([first, last]);
      return byPage.slice(first, last + 1).flat();
    },
  };
}

const scope = (pageStart: number, pageEnd: number, kind: ReadingScope['kind'] = 'chapter'): ReadingScope => ({
  kind,
  documentId,
  label: 'Chapter 2',
  pageStart,
  pageEnd,
  anchorIds: [],
});

let standIn: TranslationStandIn;
let store: ReaderStore;
let generation: number;
let deps: ReadingTaskDeps;

const learningRuns = () => standIn.requests.filter((request) => request.endpoint === 'run');

function depsFor(readPages: ReadingTaskDeps['readPages']): ReadingTaskDeps {
  const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'token', fetcher: standIn.fetch });
  return {
    documentId: () => documentId,
    noteGeneration: () => {
      const noted = generation;
      return () => generation === noted;
    },
    store: async () => store,
    readPages,
    createClient: async () => client,
    settings: () => ({ targetLanguage: 'zh-TW', academicDomain: 'general' }),
  };
}

beforeEach(async () => {
  standIn = createTranslationStandIn({ monthlyPageAllowance: 1_000 });
  store = await ReaderStore.open(new IDBFactory());
  generation = 1;
  deps = depsFor(book(40, 3).readPages);
});

afterEach(() => store.close());

const signal = () => new AbortController().signal;

describe('runReadingTask', () => {
  test('a 30-page chapter is read on its first 12 pages, warned about and not cached', async () => {
    const pages = book(40, 3);
    const result = await runReadingTask(depsFor(pages.readPages), { mode: 'guide', scope: scope(5, 34), taskId: randomUUID(), signal: signal() });
    expect(pages.reads).toEqual([[5, 16]]);
    expect(result.truncated).toBe(true);
    expect(result.response.warnings.at(-1)).toBe('範圍較長，目前先分析第 6–17 頁；可再繼續下一段。');
    expect((learningRuns()[0]!.body as { scope: ReadingScope }).scope.pageEnd).toBe(16);
    await runReadingTask(depsFor(pages.readPages), { mode: 'guide', scope: scope(5, 34), taskId: randomUUID(), signal: signal() });
    expect(learningRuns()).toHaveLength(2);
  });

  test('450 paragraphs in the first 12 pages send 400 and end the scope at the page of the 400th', async () => {
    const pages = book(12, 38); // 456 paragraphs; the 400th sits on page index 10
    await runReadingTask(depsFor(pages.readPages), { mode: 'guide', scope: scope(0, 11), taskId: randomUUID(), signal: signal() });
    const sent = learningRuns()[0]!.body as { blocks: unknown[]; scope: ReadingScope };
    expect(sent.blocks).toHaveLength(400);
    expect(sent.scope.pageEnd).toBe(10);
  });

  test('a second identical request is answered from the cache without a request', async () => {
    const request = () => runReadingTask(deps, { mode: 'explain', scope: scope(2, 3), taskId: randomUUID(), signal: signal(), prompt: 'Why?' });
    const first = await request();
    const second = await request();
    expect(learningRuns()).toHaveLength(1);
    expect(second.response.sections).toEqual(first.response.sections);
  });

  test('an answer with verification issues is never cached', async () => {
    const unverified = {
      response: {
        taskId: randomUUID(),
        mode: 'explain',
        title: 'Chapter 2',
        summary: 'S',
        method: 'faithful-translation',
        sections: [{ heading: 'H', body: 'B', evidence: [{ blockId: randomUUID(), pageIndex: 2, excerpt: 'E' }] }],
        followUp: 'F',
        verificationStatus: 'needs-review',
        verificationIssues: [],
        warnings: [],
      },
      provider: 'deepseek',
      model: 'deepseek-v4-flash',
      promptVersion: 'v1',
    };
    standIn.script({ endpoint: 'run' }, faults.raw(JSON.stringify(unverified)));
    const request = () => runReadingTask(deps, { mode: 'explain', scope: scope(2, 3), taskId: randomUUID(), signal: signal() });
    await request();
    await request();
    expect(learningRuns()).toHaveLength(2);
  });

  test('a scope without readable paragraphs fails with its message', async () => {
    await expect(runReadingTask(depsFor(async () => []), { mode: 'guide', scope: scope(0, 0), taskId: randomUUID(), signal: signal() })).rejects.toThrow(
      emptyScopeMessage,
    );
  });

  test('an answer that arrives after the book changed is dropped and nothing is cached', async () => {
    const hold = standIn.hold({ endpoint: 'run' });
    const running = runReadingTask(deps, { mode: 'explain', scope: scope(2, 3), taskId: randomUUID(), signal: signal() });
    await hold.reached;
    generation += 1;
    hold.release();
    await expect(running).rejects.toMatchObject({ name: 'AbortError', message: 'Reading task cancelled' });
    generation -= 1;
    await runReadingTask(deps, { mode: 'explain', scope: scope(2, 3), taskId: randomUUID(), signal: signal() });
    expect(learningRuns()).toHaveLength(2);
  });
});

describe('the assistant', () => {
  let shell: ShellStore;
  let assistant: Assistant;

  beforeEach(() => {
    shell = createShellStore();
    assistant = createAssistant({
      ...deps,
      shell,
      rangesAt: () => ({ section: undefined, chapter: { sectionId: 'c2', title: 'Chapter 2', pageStart: 2, pageEnd: 6 } }),
      readingPage: () => 3,
      nextFrame: (run) => run(),
      focusComposer: () => undefined,
    });
  });

  test('an explain over pages 4 and 6 asks about the scope 4 to 6 labelled "自行選取的文字"', async () => {
    await assistant.explainSelection({
      text: '被選取的譯文',
      kind: 'translation',
      sources: [
        { pageIndex: 4, excerpt: 'a' },
        { pageIndex: 6, excerpt: 'b' },
      ],
    });
    const sent = learningRuns()[0]!.body as { scope: ReadingScope; question: string; mode: string };
    expect(sent.scope).toMatchObject({ kind: 'selection', label: '自行選取的文字', pageStart: 4, pageEnd: 6 });
    expect(sent.question).toBe('請解說讀者選取的譯文，只針對選取範圍說明；以提供的原文內容核對，不把譯文當成原始證據。讀者選取：\n被選取的譯文');
    expect(shell.get().task).toMatchObject({ title: '解說選取內容', status: 'ready', pageNumber: 5 });
    expect(shell.get().panels.assistant).toBe(true);
  });

  test('a question on the current scope shows a streamed partial answer, then the full one', async () => {
    const hold = standIn.hold({ endpoint: 'run', afterSections: 1 });
    shell.set({ composer: '  What is measured?  ', pageIndex: 3, scopeKind: 'chapter' });
    const asking = assistant.askQuestion({ preventDefault: () => undefined });
    await hold.reached;
    await waitUntil(() => shell.get().task?.response?.sections.length === 1, { what: 'the first streamed section shown' });
    const partial = shell.get().task!;
    expect(partial).toMatchObject({ title: 'What is measured?', status: 'loading' });
    expect(partial.response?.sections).toHaveLength(1);
    expect(partial.response?.summary).toBe('');
    hold.release();
    await asking;
    expect(shell.get().task!.status).toBe('ready');
    expect((learningRuns()[0]!.body as { question: string }).question).toBe('What is measured?');
    expect(shell.get().composer).toBe('');
  });

  test('a stream cut mid-answer leaves the task in error with its message and caches nothing', async () => {
    standIn.script({ endpoint: 'run', call: 1 }, faults.stream({ cutAfterSections: 1 }));
    shell.set({ composer: 'Why?', pageIndex: 3, scopeKind: 'chapter' });
    await assistant.askQuestion();
    const task = shell.get().task!;
    expect(task.status).toBe('error');
    expect(task.message).toBeTruthy();
    shell.set({ composer: 'Why?' });
    await assistant.askQuestion();
    expect(learningRuns()).toHaveLength(2);
  });

  test.each([
    ['the service refusing a signed-out reader', 401, 'concept-map-sign-in'],
    ['a failure of the service', 503, 'concept-map-failed'],
  ])('a concept map ended by %s (status %i) fails with the code %s', async (_name, status, code) => {
    standIn.script({ endpoint: 'visualize', call: 1 }, faults.status(status));
    await assistant.guideMap();
    expect(shell.get().conceptMap).toEqual({ status: 'error', code });
  });

  test('a concept map that arrives after the book changed is dropped', async () => {
    const hold = standIn.hold({ endpoint: 'visualize' });
    const drawing = assistant.guideMap();
    await hold.reached;
    generation += 1;
    hold.release();
    await drawing;
    expect(shell.get().conceptMap).toEqual({ status: 'loading' });
  });
});
