import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type ChangeEvent } from 'react';
import { Article, ArrowLeft, BookOpen, BookOpenText, Globe, Subtitles, type Icon } from '@phosphor-icons/react';
import { BrandLink, ReaderSheet } from '../../app';
import { ReadAloudSheet } from '../../reader';
import { NoteEditorSheet, NotesListSheet, WriteNoteButton } from '../notes/NoteSheets';
import { notesButtonLabel } from '../notes/noteEditor';
import type { PdfPassageTarget } from '../pdfSources/pdfResearchTypes';
import { SourceResearchSheet } from '../research/SourceResearchSheet';
import { readablePassages } from '../research/sourceComparison';
import { blockLabel, readableBlocks, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import type { ReadableSourceRecord } from '../store/readableSourceStore';
import { EpubTableFrame } from './EpubTableFrame';
import { libraryDate, libraryKind, libraryKindLabel, type LibraryKind } from './libraryEntry';
import { documentDisclosure, readAloudLanguages, reportInBand, windowSections, windowSize, windowStatus } from './readingWindow';
import { refusedSourcesMessage, WorkspaceController, workspaceTexts, type WorkspaceEnvironment } from './workspaceController';
import { defaultWorkspaceEnvironment } from './workspaceEnvironment';
import './workspace.css';

export interface LocalReadingWorkspaceProps {
  /** The signed-in user's id, or "anonymous". */
  accountId: string;
  onClose(): void;
  registerBack?(action: (() => void) | undefined): void;
  onOpenPdfSource?(target: PdfPassageTarget, signal: AbortSignal): Promise<void>;
  /** Replaces parts of the workspace's surroundings (tests). */
  environment?: Partial<WorkspaceEnvironment>;
}

const kindMarks: Record<LibraryKind, Icon> = { subtitle: Subtitles, epub: BookOpenText, 'web-article': Globe, pasted: Article };

function LibraryEntry({ record, busy, today, onOpen }: { record: ReadableSourceRecord; busy: boolean; today: Date; onOpen(): void }) {
  const Mark = kindMarks[libraryKind(record.document)];
  return (
    <li>
      <button type="button" className="entry-row" disabled={busy} onClick={onOpen}>
        <span className="entry-mark" aria-hidden="true">
          <Mark size={22} />
        </span>
        <span className="entry-text">
          <strong className="entry-title">{record.document.title}</strong>
          <span className="entry-detail">{libraryKindLabel(record.document)}</span>
        </span>
        <time className="entry-date" dateTime={record.updatedAt}>
          {libraryDate(record.updatedAt, today)}
        </time>
      </button>
    </li>
  );
}

/** The band of the scrolling area, from 20 % to 35 % of its height, whose block is the reading position. */
export const positionRootMargin = '-20% 0px -65% 0px';

function ReadableBlockView({ block, controller }: { block: ReadableBlock; controller: WorkspaceController }) {
  let body;
  if (block.kind === 'source-table' && block.sourceHtml) {
    body = (
      <>
        <EpubTableFrame block={block} />
        <button type="button" onClick={() => controller.enlargeTable(block)}>
          查看原表格
        </button>
      </>
    );
  } else if (block.kind === 'image') {
    body = block.imageDataUrl ? (
      <figure>
        <img src={block.imageDataUrl} alt={block.alt ?? block.text} />
        {block.alt ? <figcaption>{block.alt}</figcaption> : null}
      </figure>
    ) : (
      <figure>
        <p>{block.text}</p>
        {block.alt ? <figcaption>{block.alt}</figcaption> : null}
      </figure>
    );
  } else if (block.kind === 'heading') {
    body = <h3>{block.text}</h3>;
  } else {
    body = <p>{block.text}</p>;
  }
  return (
    <div className="local-readable-block" id={`readable-${block.blockId}`}>
      <small className="local-readable-label">{blockLabel(block)}</small>
      {body}
      <WriteNoteButton onClick={() => controller.noteEditor.open(block)} />
    </div>
  );
}

function DocumentView({ document, windowStart, controller }: { document: ReadableDocument; windowStart: number; controller: WorkspaceController }) {
  const blockCount = readableBlocks(document).length;
  const source = document.sourceLocator;
  return (
    <>
      <p className="local-readable-disclosure">{documentDisclosure(document)}</p>
      {source.kind === 'url' ? (
        <p className="local-readable-origin">
          <a href={source.url} target="_blank" rel="noreferrer noopener">
            開啟原始網頁
          </a>
          {` · 擷取於 ${new Date(source.capturedAt).toLocaleDateString('zh-TW')}`}
        </p>
      ) : null}
      {(document.warnings ?? []).map((warning) => (
        <p key={warning} className="local-readable-warning">
          {warning}
        </p>
      ))}
      {windowSections(document, windowStart).map(({ section, showTitle, blocks }) => (
        <section key={section.sectionId}>
          {showTitle ? <h2>{section.title}</h2> : null}
          {blocks.map((block) => (
            <ReadableBlockView key={block.blockId} block={block} controller={controller} />
          ))}
        </section>
      ))}
      {blockCount > windowSize ? (
        <nav className="local-readable-navigation" aria-label="閱讀段落導覽">
          <button type="button" disabled={windowStart === 0} onClick={() => controller.previousWindow()}>
            上一組段落
          </button>
          <span role="status">{windowStatus(windowStart, blockCount)}</span>
          <button type="button" disabled={windowStart + windowSize >= blockCount} onClick={() => controller.nextWindow()}>
            繼續閱讀
          </button>
        </nav>
      ) : null}
    </>
  );
}

function AddSheet({ controller }: { controller: WorkspaceController }) {
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) void controller.chooseFile(file);
  };
  return (
    <ReaderSheet title="加入本機文件" eyebrow="EPUB · 文章 · 字幕" onClose={() => controller.closeAddSheet()}>
      {state.message ? <p role="alert">{state.message}</p> : null}
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (state.address.trim()) void controller.importAddress();
        }}
      >
        <label>
          公開文章連結
          <input type="url" placeholder="https://" maxLength={2000} value={state.address} onChange={(event) => controller.setField('address', event.target.value)} />
        </label>
        <button type="submit" disabled={state.busy || !state.address.trim()}>
          匯入文章連結
        </button>
      </form>
      <p>若網站無法擷取，直接貼上文章即可。登入後可使用連結匯入。</p>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (state.pasted.trim()) void controller.savePasted();
        }}
      >
        <label>
          文章標題
          <input type="text" maxLength={200} value={state.title} onChange={(event) => controller.setField('title', event.target.value)} />
        </label>
        <label>
          貼上文章原文
          <textarea rows={8} value={state.pasted} onChange={(event) => controller.setField('pasted', event.target.value)} />
        </label>
        <button type="submit" disabled={state.busy || !state.pasted.trim()}>
          保存並閱讀文章
        </button>
      </form>
      <label>
        或選取 EPUB／SRT／VTT 檔案
        <input type="file" accept=".epub,.srt,.vtt,application/epub+zip,text/vtt" disabled={state.busy} onChange={chooseFile} />
      </label>
      <p>來源內容會作為文字顯示；此入口不會擷取影片或執行網頁程式。</p>
    </ReaderSheet>
  );
}

function NotesBackupActions({ controller }: { controller: WorkspaceController }) {
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const restore = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file) void controller.restoreBackup(file);
  };
  return (
    <div className="source-notes-backup">
      <button type="button" disabled={state.busy || state.notes.length === 0} onClick={() => void controller.prepareBackup()}>
        備份這份來源的筆記
      </button>
      <label>
        恢復筆記備份
        <input type="file" accept=".json,application/json" disabled={state.busy} onChange={restore} />
      </label>
    </div>
  );
}

function PickerSheet({ controller }: { controller: WorkspaceController }) {
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const picker = state.picker;
  if (!picker) return null;
  return (
    <ReaderSheet title="選取對照來源" eyebrow="原文對照" onClose={() => controller.closePicker()}>
      <p>選 2–3 份來源，準備好後再輸入關鍵字。PDF 比較已處理頁的譯文與原文。</p>
      <fieldset>
        <legend>本機來源</legend>
        {picker.candidates.map((candidate) => (
          <label key={candidate.id}>
            <input
              type="checkbox"
              checked={picker.ticked.includes(candidate.id)}
              disabled={!controller.canTick(candidate)}
              onChange={() => controller.togglePick(candidate.id)}
            />
            {candidate.title}
            {candidate.refusal ? <small>{candidate.refusal}</small> : null}
          </label>
        ))}
      </fieldset>
      <button type="button" disabled={state.busy || picker.ticked.length < 2} onClick={() => void controller.startComparison()}>
        {state.busy ? '準備原文中…' : '開始對照'}
      </button>
      {picker.candidates.length < 2 ? <p>先加入至少兩份來源，便能開始對照。</p> : null}
      {state.message ? <p role="alert">{state.message}</p> : null}
    </ReaderSheet>
  );
}

/** The screen for local sources that are not PDF books. */
export function LocalReadingWorkspace({ accountId, onClose, registerBack, onOpenPdfSource, environment }: LocalReadingWorkspaceProps) {
  const [controller] = useState(
    () => new WorkspaceController({ accountId, onOpenPdfSource, environment: { ...defaultWorkspaceEnvironment, ...environment } }),
  );
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const scrollArea = useRef<HTMLElement | null>(null);
  const leave = useRef(onClose);
  leave.current = onClose;

  useEffect(() => {
    window.scrollTo(0, 0);
    controller.start();
    return () => void controller.end();
  }, [controller]);

  useEffect(() => {
    if (!registerBack) return;
    registerBack(() => {
      if (controller.back() === 'leave') leave.current();
    });
    return () => registerBack(undefined);
  }, [controller, registerBack]);

  const { document, windowStart, scrollRequest } = state;

  useEffect(() => {
    if (!scrollRequest) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => {
        const area = scrollArea.current;
        if (!area) return;
        const element = area.ownerDocument.getElementById(`readable-${scrollRequest.blockId}`);
        if (element) {
          const offset = element.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
          area.scrollTop = offset - (area.clientHeight - element.offsetHeight) / 2;
        }
        controller.scrolledTo(scrollRequest.serial, area.scrollTop);
      });
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [controller, scrollRequest]);

  useLayoutEffect(() => {
    const area = scrollArea.current;
    if (!document || !area || typeof IntersectionObserver !== 'function') return;
    const generation = controller.generation();
    const observer = new IntersectionObserver(
      (entries) => {
        const seen = reportInBand(entries);
        if (seen) controller.blockSeen(seen.target.id.replace(/^readable-/, ''), generation, document, area.scrollTop);
      },
      { root: area, rootMargin: positionRootMargin, threshold: 0 },
    );
    for (const element of area.querySelectorAll('.local-readable-block')) observer.observe(element);
    return () => observer.disconnect();
  }, [controller, document, windowStart]);

  const back = () => {
    if (controller.back() === 'leave') onClose();
  };
  const backLabel = document ? '回到本機文件' : '回到書櫃';
  const today = new Date();

  return (
    <main className="app-shell local-reading-workspace">
      <header className="top-bar local-reading-header">
        <BrandLink onHome={onClose} />
        <button type="button" aria-label={backLabel} onClick={back}>
          <ArrowLeft size={22} aria-hidden="true" />
          {backLabel}
        </button>
        <div className="top-bar-actions">
          <h1 className="top-bar-title">{document ? document.title : '本機文件'}</h1>
          {document ? (
            <>
              <button type="button" onClick={() => controller.openReadAloud()}>
                朗讀
              </button>
              <button type="button" onClick={() => controller.openNotes()}>
                {notesButtonLabel(state.notes.length)}
              </button>
            </>
          ) : (
            <>
              <button type="button" disabled={state.busy} onClick={() => void controller.openPicker()}>
                原文對照
              </button>
              <button type="button" onClick={() => controller.openAddSheet()}>
                加入文件
              </button>
            </>
          )}
        </div>
      </header>
      {state.message ? (
        <p className="local-source-message" role="status">
          <span>{state.message}</span>
        </p>
      ) : null}
      {document ? (
        <article className="local-readable-document" aria-label={document.title} ref={(element) => void (scrollArea.current = element)}>
          <DocumentView document={document} windowStart={windowStart} controller={controller} />
        </article>
      ) : (
        <section className="local-source-library" ref={(element) => void (scrollArea.current = element)}>
          <p>把 EPUB、文章或 SRT／VTT 字幕放進同一個閱讀空間。原文、時間引用與筆記會留在此裝置。</p>
          {state.refusedCount > 0 ? (
            <div className="local-source-refused" role="status">
              <p>{refusedSourcesMessage(state.refusedCount)}</p>
              <button type="button" onClick={() => controller.openAddSheet()}>
                {workspaceTexts.readdRefused}
              </button>
            </div>
          ) : null}
          {state.records.length > 0 ? (
            <ul className="item-list">
              {state.records.map((record) => (
                <LibraryEntry key={record.documentId} record={record} busy={state.busy} today={today} onOpen={() => void controller.openRecord(record)} />
              ))}
            </ul>
          ) : (
            <div className="empty-state local-source-empty">
              <BookOpen size={36} aria-hidden="true" />
              <h2>從一份原文開始</h2>
              <button type="button" className="primary-button" onClick={() => controller.openAddSheet()}>
                貼上文章或加入字幕
              </button>
            </div>
          )}
        </section>
      )}
      {state.addOpen ? <AddSheet controller={controller} /> : null}
      <NoteEditorSheet editor={controller.noteEditor} message={state.message} busy={state.busy} />
      {document && state.notesOpen ? (
        <NotesListSheet
          document={document}
          notes={state.notes}
          message={state.message}
          onClose={() => controller.closeNotes()}
          onMessage={(message) => controller.setMessage(message)}
          onGoToBlock={(block) => controller.goToBlock(block)}
          actions={<NotesBackupActions controller={controller} />}
        />
      ) : null}
      {document && state.backup ? (
        <ReaderSheet title="確認筆記備份" eyebrow={document.title} onClose={() => controller.closeBackup()}>
          {state.message ? <p role="alert">{state.message}</p> : null}
          <p>{`包含此來源的 ${state.backup.notes.length} 則筆記、原文摘錄與位置，不包含完整書籍或文章。`}</p>
          <ul className="source-notes">
            {state.backup.notes.map((note) => (
              <li key={note.noteId}>
                <span className="source-note-body">{note.body}</span>
                <span className="source-note-excerpt">{note.sourceExcerpt}</span>
              </li>
            ))}
          </ul>
          <button type="button" className="primary-button" disabled={state.busy} onClick={() => void controller.saveBackup()}>
            保存或分享筆記備份
          </button>
        </ReaderSheet>
      ) : null}
      <PickerSheet controller={controller} />
      {state.comparison ? (
        <SourceResearchSheet
          sources={state.comparison.sources}
          initialSelectedSourceIds={state.comparison.sources.map((source) => source.id)}
          existingRelations={state.comparison.relations}
          unverifiableStoredCount={state.comparison.unverifiableCount}
          onJumpToSource={(sourceId, passageId) => void controller.jumpToSource(sourceId, passageId)}
          onSaveRelation={(relation) => controller.saveRelation(relation)}
          onDeleteRelation={(id) => controller.deleteRelation(id)}
          onClose={() => controller.closeComparison()}
        />
      ) : null}
      {document && state.readAloudOpen ? (
        <ReadAloudSheet
          paragraphs={readablePassages(document)}
          language={state.readAloudLanguage}
          languageOptions={readAloudLanguages}
          onLanguageChange={(language) => controller.setReadAloudLanguage(language)}
          onJumpToParagraph={(id) => controller.chooseReadAloudParagraph(id)}
          onClose={() => controller.closeReadAloud()}
        />
      ) : null}
      {state.enlargedTable ? (
        <ReaderSheet title="原表格" eyebrow="保留書內表格" onClose={() => controller.enlargeTable(null)}>
          <EpubTableFrame block={state.enlargedTable} expanded />
        </ReaderSheet>
      ) : null}
    </main>
  );
}
