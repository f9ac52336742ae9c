import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createArticleDocument } from '../importers/articleDocument';
import { ConceptRelationStore } from '../research/conceptRelationStore';
import { ReadableSourceStore } from '../store/readableSourceStore';
import { readableBlocks } from '../store/readableDocument';
import { readableAccountKey, readableSourcesDatabaseName } from '../store/readableSourcesLayout';
import { refusedSourcesMessage, WorkspaceController, type WorkspaceEnvironment, type WorkspaceOptions } from './workspaceController';
import { reportInBand, windowSections, windowStatus } from './readingWindow';

let factory: IDBFactory;
let milestones: string[];
let frames: Array<() => void>;

function environment(changes: Partial<WorkspaceEnvironment> = {}): WorkspaceEnvironment {
  return {
    openReadableStore: (accountId) => ReadableSourceStore.open(accountId, factory),
    openRelationStore: (accountId) => ConceptRelationStore.open(accountId, factory),
    createAgentClient: async () => ({}),
    currentReaderStore: async () => undefined,
    loadPdfModule: () => import('../pdfSources/pdfResearchSources'),
    loadArchiveModule: () => import('../backup/readableNotesArchive'),
    readEpubFile: () => Promise.reject(new Error('no EPUB here')),
    saveExportFile: async () => 'download',
    recordMilestone: (_, event) => void milestones.push(event),
    nextFrame: (run) => void frames.push(run),
    ...changes,
  };
}

async function started(changes: Partial<WorkspaceEnvironment> = {}, options: Pick<WorkspaceOptions, 'onOpenPdfSource'> = {}) {
  const controller = new WorkspaceController({ accountId: 'reader', environment: environment(changes), ...options });
  controller.start();
  await vi.waitFor(() => expect((controller as unknown as { readableStore: unknown }).readableStore).not.toBeNull());
  await vi.waitFor(() => expect((controller as unknown as { relationStore: unknown }).relationStore).not.toBeNull());
  return controller;
}

const essay = (title: string, paragraphs: number) =>
  createArticleDocument({ title, text: Array.from({ length: paragraphs }, (_, index) => `${title} paragraph ${index + 1} about risk.`).join('\n\n') });

beforeEach(() => {
  factory = new IDBFactory();
  milestones = [];
  frames = [];
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('the reading window', () => {
  it.each([
    [0, 61, '第 1–60 段，共 61 段'],
    [60, 61, '第 61–61 段，共 61 段'],
    [120, 200, '第 121–180 段，共 200 段'],
  ])('from %i of %i blocks reads %s', (start, count, status) => {
    expect(windowStatus(start, count)).toBe(status);
  });

  it('shows a section title unless its own first heading in the window repeats it', () => {
    const document = essay('Doc', 3);
    const section = { ...document.sections[0], title: 'Part one' };
    const heading = { ...section.blocks[0], kind: 'heading' as const, text: 'Part one' };
    const withHeading = { ...document, sections: [{ ...section, blocks: [heading, ...section.blocks.slice(1)] }] };
    expect(windowSections(withHeading, 0)[0].showTitle).toBe(false);
    expect(windowSections({ ...document, sections: [section] }, 0)[0].showTitle).toBe(true);
    expect(windowSections(document, 0)[0].showTitle).toBe(false);
  });

  // Blocks a above b; each report: [block, in the band, its top]. Several frames' reports may come
  // in one delivery.
  it.each([
    ['one frame: the topmost block in the band', [['b', true, 300], ['a', true, 200]], 'a'],
    ['two frames: a entered, then left as b entered', [['a', true, 200], ['a', false, -700], ['b', true, 250]], 'b'],
    ['two frames: a entered, then left, nothing else in', [['a', true, 200], ['a', false, -700]], undefined],
    ['no block in the band', [['a', false, 100], ['b', false, 900]], undefined],
  ] as const)('%s', (_case, reports, expected) => {
    const targets = { a: { id: 'a' }, b: { id: 'b' } } as unknown as Record<'a' | 'b', Element>;
    const seen = reportInBand(
      reports.map(([block, isIntersecting, top]) => ({ target: targets[block], isIntersecting, boundingClientRect: { top } as DOMRectReadOnly })),
    );
    expect(seen?.target.id).toBe(expected);
  });
});

describe('WorkspaceController', () => {
  it('saves and opens pasted text, records "first_readable" and lists it', async () => {
    const controller = await started();
    controller.setField('title', 'Pasted');
    controller.setField('pasted', 'One paragraph.\n\nTwo paragraphs.');
    await controller.savePasted();
    const state = controller.getState();
    expect(state.document?.title).toBe('Pasted');
    expect(state.records.map((record) => record.document.title)).toEqual(['Pasted']);
    expect(state.message).toBe('已保存在此裝置，可離線重開。');
    expect(milestones).toEqual(['first_readable']);
    await controller.end();
  });

  it.each([
    ['opens late', true, '已保存在此裝置，可離線重開。', ['Early']],
    ['fails to open', false, '本機儲存目前無法開啟，請關閉後再試。', undefined],
  ])('a paste saved while the store is still opening waits for it: a store that %s', async (_, opens, message, titles) => {
    let settle: () => void = () => {};
    const opened = new Promise<void>((resolve) => (settle = resolve));
    const controller = new WorkspaceController({
      accountId: 'reader',
      environment: environment({
        openReadableStore: async (accountId) => {
          await opened;
          if (!opens) throw new Error('no database');
          return ReadableSourceStore.open(accountId, factory);
        },
      }),
    });
    controller.start();
    controller.setField('title', 'Early');
    controller.setField('pasted', 'Saved before the store was ready.');
    const saving = controller.savePasted();
    settle();
    await saving;
    const state = controller.getState();
    expect(state.message).toBe(message);
    expect(state.document?.title).toBe(titles?.[0]);
    if (titles) expect(state.records.map((record) => record.document.title)).toEqual(titles);
    await controller.end();
  });

  it('does not save an import that finishes after the add sheet closed', async () => {
    let release: (value: unknown) => void = () => {};
    const capture = new Promise((resolve) => {
      release = resolve;
    });
    const controller = await started({
      createAgentClient: async () => ({ importArticle: () => capture as never }),
    });
    controller.setField('address', 'https://news.example.test/a');
    const importing = controller.importAddress();
    controller.closeAddSheet();
    release({ url: 'https://news.example.test/a', capturedAt: '2026-03-01T10:00:00Z', html: `<p>${'Prose. '.repeat(40)}</p>`, contentType: 'text/html' });
    await importing;
    const store = (controller as unknown as { readableStore: ReadableSourceStore }).readableStore;
    expect((await store.listSources()).sources).toEqual([]);
    expect(controller.getState()).toMatchObject({ message: '', busy: false, document: null });
    await controller.end();
  });

  it.each([
    [Object.assign(new Error('late'), { name: 'TimeoutError' }), '連線等候逾時，請稍後重試或直接貼上原文。'],
    [new Error('服務回覆無效。'), '服務回覆無效。'],
    ['not an error', '操作尚未完成，請重試。'],
  ])('shows an import failure %# as its message', async (failure, message) => {
    const controller = await started({ createAgentClient: async () => ({ importArticle: () => Promise.reject(failure) }) });
    controller.setField('address', 'https://news.example.test/a');
    await controller.importAddress();
    expect(controller.getState()).toMatchObject({ message, busy: false });
    await controller.end();
  });

  it.each([
    ['a web page', 'article.html', '<!doctype html><p>Hello</p>', '不支援這種檔案類型，請選擇 EPUB、SRT 或 VTT 檔案。'],
    ['a text document', 'notes.TXT', '1\n00:00:01,000 --> 00:00:02,000\nHi', '不支援這種檔案類型，請選擇 EPUB、SRT 或 VTT 檔案。'],
    ['a VTT file that is no VTT', 'talk.VTT', 'not a subtitle', '字幕格式不正確：VTT 必須以 WEBVTT 開頭。'],
  ])('tells a chosen file of %s why it is refused, and stores nothing', async (_, name, text, message) => {
    const readEpubFile = vi.fn(() => Promise.reject(new Error('no EPUB here')));
    const controller = await started({ readEpubFile });
    await controller.chooseFile(new File([text], name));
    expect(controller.getState()).toMatchObject({ message, records: [], busy: false });
    expect(readEpubFile).not.toHaveBeenCalled();
  });

  it.each([
    ['an SRT file', 'clip.srt'],
    ['a subtitle file without an extension', 'clip'],
  ])('reads %s as a subtitle', async (_, name) => {
    const controller = await started();
    await controller.chooseFile(new File(['1\n00:00:01,000 --> 00:00:02,000\nHello there.'], name));
    expect(controller.getState().records.map((record) => record.document.format)).toEqual(['subtitle']);
  });

  it('refuses a second exclusive operation while one runs', async () => {
    const controller = await started();
    let finish: () => void = () => {};
    const first = controller.runExclusive(() => new Promise<void>((resolve) => (finish = resolve)));
    const second = vi.fn(async () => {});
    await controller.runExclusive(second);
    finish();
    await first;
    expect(second).not.toHaveBeenCalled();
    await controller.end();
  });

  it('opens a stored source at its saved block, in the window that holds it', async () => {
    const document = essay('Long', 200);
    const store = await ReadableSourceStore.open('reader', factory);
    await store.putSource(document, { lastLocator: readableBlocks(document)[130].locator });
    await store.close();
    const controller = await started();
    await vi.waitFor(() => expect(controller.getState().records).toHaveLength(1));
    await controller.openRecord(controller.getState().records[0]);
    frames.splice(0).forEach((run) => run());
    expect(controller.getState()).toMatchObject({ windowStart: 120, scrollRequest: { blockId: readableBlocks(document)[130].blockId } });
    await controller.end();
  });

  it('counts the stored sources it cannot read, and no longer once the same text is added again', async () => {
    const text = 'A kept paragraph.\n\nAnother kept paragraph.';
    const document = createArticleDocument({ title: 'Kept', text });
    const store = await ReadableSourceStore.open('reader', factory);
    await store.putSource(document);
    await store.close();
    await new Promise<void>((resolve, reject) => {
      const request = factory.open(readableSourcesDatabaseName(readableAccountKey('reader')));
      request.onsuccess = () => {
        const transaction = request.result.transaction('sources', 'readwrite');
        const sources = transaction.objectStore('sources');
        const read = sources.get(document.id);
        read.onsuccess = () => sources.put({ ...read.result, document: { ...read.result.document, sourceText: 'damaged' } });
        transaction.oncomplete = () => {
          request.result.close();
          resolve();
        };
        transaction.onerror = () => reject(transaction.error);
      };
    });
    const controller = await started();
    await vi.waitFor(() => expect(controller.getState().refusedCount).toBe(1));
    expect(controller.getState().records).toEqual([]);
    expect(refusedSourcesMessage(1)).toBe('有 1 份本機文件已無法讀取，因此沒有列在這裡。重新加入同一份原檔或文章，就能再次閱讀。');
    controller.setField('pasted', text);
    await controller.savePasted();
    expect(controller.getState()).toMatchObject({ refusedCount: 0, message: '已保存在此裝置，可離線重開。' });
    expect(controller.getState().records.map((record) => record.documentId)).toEqual([document.id]);
  });

  it('reopens a library entry at the position stored since it was listed, and saves nothing the restore scrolled past', async () => {
    const controller = await started();
    controller.setField('pasted', Array.from({ length: 90 }, (_, index) => `Paragraph ${index + 1}.`).join('\n\n'));
    await controller.savePasted();
    const listed = controller.getState().records[0];
    const document = controller.getState().document!;
    const blocks = readableBlocks(document);
    const store = await ReadableSourceStore.open('reader', factory);
    await store.savePosition(document.id, document.hash, blocks[70].locator);
    await store.close();
    controller.back();
    await controller.openRecord(listed);
    const saves = vi.spyOn(ReadableSourceStore.prototype, 'savePosition');
    const generation = controller.generation();
    const opened = controller.getState().document!;
    controller.blockSeen(blocks[0].blockId, generation, opened, 0);
    frames.splice(0).forEach((run) => run());
    const request = controller.getState().scrollRequest!;
    expect(request.blockId).toBe(blocks[70].blockId);
    expect(controller.getState().windowStart).toBe(60);
    controller.blockSeen(blocks[60].blockId, generation, opened, 0);
    controller.scrolledTo(request.serial, 2400);
    controller.blockSeen(blocks[68].blockId, generation, opened, 2400);
    frames.splice(0).forEach((run) => run());
    expect(saves).not.toHaveBeenCalled();
    controller.blockSeen(blocks[75].blockId, generation, opened, 2600);
    expect(saves).toHaveBeenCalledTimes(1);
    expect(saves.mock.calls[0][2]).toEqual(blocks[75].locator);
  });

  it('lets an account change finish a draft write before the old store closes', async () => {
    const controller = await started();
    controller.setField('pasted', 'Draft target paragraph.');
    await controller.savePasted();
    const block = readableBlocks(controller.getState().document!)[0];
    controller.noteEditor.open(block);
    controller.noteEditor.change('half a thought');
    await controller.end();
    expect(controller.getState().records).toHaveLength(1);
    const next = new WorkspaceController({ accountId: 'someone-else', environment: environment() });
    next.start();
    await vi.waitFor(() => expect((next as unknown as { readableStore: unknown }).readableStore).not.toBeNull());
    expect(next.getState()).toMatchObject({ records: [], document: null, notes: [] });
    const store = await ReadableSourceStore.open('reader', factory);
    const document = (await store.listSources()).sources[0].document;
    expect((await store.getDraft(document.id, document.hash, block.locator))?.body).toBe('half a thought');
    await store.close();
    await next.end();
  });

  it('offers a PDF of over 200 processed pages disabled with the page-limit message, and compares readable sources', async () => {
    const mainStore = {} as never;
    const controller = await started(
      {
        currentReaderStore: async () => mainStore,
        loadPdfModule: async () => ({
          listPdfResearchCandidates: async () => [
            { documentId: 'd1', contentHash: 'a'.repeat(64), title: 'Huge', processedPageCount: 201 },
            { documentId: 'd2', contentHash: 'b'.repeat(64), title: 'Half', processedPageCount: 150 },
            { documentId: 'd3', contentHash: 'c'.repeat(64), title: 'Other half', processedPageCount: 60 },
          ],
          loadPdfResearchSources: vi.fn(),
        }),
      },
      { onOpenPdfSource: async () => {} },
    );
    const store = (controller as unknown as { readableStore: ReadableSourceStore }).readableStore;
    for (const document of [essay('First', 3), essay('Second', 3)]) await store.putSource(document);
    controller.start();
    await vi.waitFor(() => expect(controller.getState().records).toHaveLength(2));
    await controller.openPicker();
    const picker = controller.getState().picker!;
    expect(picker.candidates.map((candidate) => [candidate.title, candidate.refusal])).toEqual([
      ['Huge · 201 個已處理頁', '本機原文對照最多載入 200 個已處理頁，目前有 201 頁。'],
      ['Half · 150 個已處理頁', undefined],
      ['Other half · 60 個已處理頁', undefined],
      ['Second', undefined],
      ['First', undefined],
    ]);
    expect(controller.canTick(picker.candidates[0])).toBe(false);
    controller.togglePick(picker.candidates[1].id);
    expect(controller.canTick(picker.candidates[2])).toBe(false);
    controller.togglePick(picker.candidates[1].id);
    controller.togglePick(picker.candidates[3].id);
    controller.togglePick(picker.candidates[4].id);
    await controller.startComparison();
    expect(controller.getState().comparison?.sources.map((source) => source.title)).toEqual(['Second', 'First']);
    await controller.jumpToSource(controller.getState().comparison!.sources[0].id, 'no such block');
    expect(controller.getState().message).toBe('來源位置無法核對，請重新開啟。');
    expect(milestones).toContain('source_check');
    await controller.end();
  });

  async function withNote(changes: Partial<WorkspaceEnvironment> = {}) {
    const controller = await started(changes);
    controller.setField('title', 'Noted');
    controller.setField('pasted', 'A paragraph worth a note.');
    await controller.savePasted();
    controller.noteEditor.open(readableBlocks(controller.getState().document!)[0]);
    controller.noteEditor.change('my note');
    await controller.noteEditor.save();
    return controller;
  }

  it.each([
    ['download', '已啟動下載，請確認備份檔案已保存。'],
    ['cancelled', '已取消分享，筆記仍保存在此裝置。'],
    ['native-share', '系統分享已結束，請確認備份檔案已保存。'],
  ] as const)('backs the notes up; a save answered %s says so', async (outcome, message) => {
    const saves: Array<[string, string]> = [];
    const controller = await withNote({ saveExportFile: async (text, name) => (saves.push([text, name]), outcome) });
    await controller.prepareBackup();
    const { backup, document } = controller.getState();
    expect(backup?.fileName).toBe(`quillmere-notes-${document!.hash.slice(0, 8)}.json`);
    await controller.saveBackup();
    expect(saves).toEqual([[backup!.text, backup!.fileName]]);
    expect(controller.getState()).toMatchObject({ backup: null, message });
    await controller.end();
  });

  it('restores a backup into the same source, keeping every note, and refuses a file over 2 MiB unread', async () => {
    const controller = await withNote();
    await controller.prepareBackup();
    const text = controller.getState().backup!.text;
    controller.closeBackup();
    await controller.restoreBackup(new Blob([text]));
    expect(controller.getState()).toMatchObject({ message: '已恢復 0 則筆記，保留 1 則既有筆記。', busy: false });
    await controller.restoreBackup(new Blob([new Uint8Array(2_097_153)]));
    expect(controller.getState().message).toBe('筆記備份超過 2 MB，請選取較小的檔案。');
    await controller.restoreBackup(new Blob(['{"kind":"quillmere-readable-notes","version":1']));
    expect(controller.getState().message).toBe('筆記匯入檔不是有效的 JSON。');
    expect(controller.getState().notes).toHaveLength(1);
    await controller.end();
  });

  it('hands a PDF passage to the shell with a fresh signal and closes the comparison', async () => {
    const target = { contentHash: 'a'.repeat(64), pageIndex: 4, blockId: 'block', excerpt: 'text' };
    const sources = [
      { id: `pdf:${target.contentHash}`, title: 'Book (已處理頁)', passages: [{ id: 'block', text: 'text', label: '第 5 頁 · 已處理頁原文' }] },
      { id: 'pdf:other', title: 'Other (已處理頁)', passages: [{ id: 'x', text: 'more text', label: '第 1 頁 · 已處理頁原文' }] },
    ];
    const opened = vi.fn(async (_target: unknown, signal: AbortSignal) => {
      expect(signal.aborted).toBe(false);
    });
    const controller = await started(
      {
        currentReaderStore: async () => ({}) as never,
        loadPdfModule: async () => ({
          listPdfResearchCandidates: async () => [
            { documentId: 'd1', contentHash: target.contentHash, title: 'Book', processedPageCount: 5 },
            { documentId: 'd2', contentHash: 'other', title: 'Other', processedPageCount: 1 },
          ],
          loadPdfResearchSources: async () => ({ sources, targets: new Map([[JSON.stringify([sources[0].id, 'block']), target]]) }),
        }),
      },
      { onOpenPdfSource: opened },
    );
    await controller.openPicker();
    for (const candidate of controller.getState().picker!.candidates) controller.togglePick(candidate.id);
    await controller.startComparison();
    expect(controller.getState().comparison?.sources).toEqual(sources);
    await controller.jumpToSource(sources[0].id, 'block');
    expect(opened).toHaveBeenCalledWith(target, expect.any(AbortSignal));
    expect(controller.getState()).toMatchObject({ comparison: null, busy: false, message: '' });
    await controller.end();
  });
});
