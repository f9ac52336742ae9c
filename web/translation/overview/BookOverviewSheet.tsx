// The whole-book overview sheet: coverage, the one generation at a time (closing the sheet stops
// it), the unreadable pages and each segment's summary with its quoted sources.
import { useEffect, useRef, useState } from 'react';
import { FormulaText, ReaderSheet, SignInNotice } from '../../app';
import type { BookProfile, OverviewChapter, OverviewSourceReference } from '../../store';
import {
  overviewCompleteText,
  overviewCostNote,
  overviewChapterTitle,
  overviewFailureNotice,
  overviewSheetView,
  type OverviewFailureNotice,
} from './overviewSheetState';
import { overviewCancelled } from './overviewErrors';
import { sectionIdOfSegment } from './overviewSegments';
import './bookOverview.css';

export interface BookOverviewSheetProps {
  /** The stored profile when it can be resumed for the open book. */
  profile: BookProfile | undefined;
  pageCount: number;
  onGenerate(signal: AbortSignal): Promise<unknown>;
  onJumpToSource(reference: OverviewSourceReference): void;
  onOpenPage(pageIndex: number): void;
  /** Opens the chapter: by its section when it was made from one, else at its first page. */
  onOpenChapter(chapter: { sectionId: string | undefined; pageStart: number }): void;
  onClose(): void;
  /** Signing in, offered when the overview failed because nobody is signed in. */
  onSignIn?(): void;
  /** Translated section titles by section id, to head the chapters as the rail names them. */
  outlineTitles?: Readonly<Record<string, string>>;
}

function ChapterSummary({
  chapter,
  outlineTitles,
  onJumpToSource,
  onOpenPage,
  onOpenChapter,
}: { chapter: OverviewChapter } & Pick<BookOverviewSheetProps, 'onJumpToSource' | 'onOpenPage' | 'onOpenChapter' | 'outlineTitles'>) {
  const references = chapter.sourceReferences ?? [];
  return (
    <article className="book-overview-chapter">
      <h3>{overviewChapterTitle(chapter, outlineTitles)}</h3>
      {chapter.verificationStatus === 'needs-review' ? <p className="book-overview-review">這段摘要需要對照原文確認。</p> : null}
      <div className="book-overview-summary">
        <FormulaText text={chapter.summary} />
      </div>
      <button type="button" className="secondary-button book-overview-open" onClick={() => onOpenChapter({ sectionId: sectionIdOfSegment(chapter.sectionId), pageStart: chapter.pageStart })}>
        閱讀本章
      </button>
      <details>
        <summary>查看這段的原文依據</summary>
        {references.length > 0 ? (
          <ul className="book-overview-references">
            {references.map((reference) => (
              <li key={`${reference.blockId}\u0000${reference.excerpt}`}>
                <button type="button" onClick={() => onJumpToSource(reference)}>
                  返回原文第 {reference.pageIndex + 1} 頁
                </button>
                <blockquote>{reference.excerpt}</blockquote>
              </li>
            ))}
          </ul>
        ) : (
          <button type="button" onClick={() => onOpenPage(chapter.pageStart)}>
            查看第 {chapter.pageStart + 1} 頁原件
          </button>
        )}
      </details>
    </article>
  );
}

export function BookOverviewSheet(props: BookOverviewSheetProps) {
  const { profile, pageCount, onClose } = props;
  const [generating, setGenerating] = useState(false);
  const [failure, setFailure] = useState<OverviewFailureNotice | undefined>(undefined);
  const running = useRef<AbortController | undefined>(undefined);
  const onGenerateRef = useRef(props.onGenerate);
  onGenerateRef.current = props.onGenerate;

  // Leaving the sheet stops a running generation.
  useEffect(() => () => running.current?.abort(), []);

  const view = overviewSheetView(profile, pageCount, generating);

  const generate = () => {
    if (running.current) return;
    const controller = new AbortController();
    running.current = controller;
    setGenerating(true);
    setFailure(undefined);
    void Promise.resolve()
      .then(() => onGenerateRef.current(controller.signal))
      .then(
        () => undefined,
        (error: unknown) => {
          if (running.current === controller) setFailure(overviewFailureNotice(controller.signal.aborted ? overviewCancelled() : error));
        },
      )
      .finally(() => {
        if (running.current !== controller) return;
        running.current = undefined;
        setGenerating(false);
      });
  };

  const close = () => {
    running.current?.abort();
    running.current = undefined;
    onClose();
  };

  return (
    <ReaderSheet title="全書概覽" eyebrow="AI 摘要 · 隨時核對原文" onClose={close} className="book-overview-sheet" desktopSide>
      <p className="book-overview-intro">把全書分段整理，幫助掌握重要概念。摘要是濃縮內容，閱讀時仍可返回作者原文。</p>
      <p className="book-overview-status">{view.status}</p>
      {view.action === 'stop' ? (
        <button type="button" onClick={() => running.current?.abort()}>
          停止整理
        </button>
      ) : view.action ? (
        <button type="button" className="primary-button book-overview-generate" onClick={generate}>
          {view.action === 'continue' ? '繼續整理' : '產生全書概覽'}
        </button>
      ) : null}
      {view.showCostNote ? <p className="book-overview-note">{overviewCostNote}</p> : null}
      {failure?.signIn && props.onSignIn ? (
        <SignInNotice failure={failure.text} onSignIn={props.onSignIn} />
      ) : failure ? (
        <p className="book-overview-failure" role={failure.kind}>
          {failure.text}
        </p>
      ) : null}
      {view.unreadablePages.length > 0 ? (
        <details className="book-overview-unreadable">
          <summary>{view.unreadablePages.length} 頁沒有可讀文字，保留原頁核對</summary>
          {view.unreadablePages.map((page) => (
            <button type="button" key={page} onClick={() => props.onOpenPage(page)}>
              第 {page + 1} 頁原件
            </button>
          ))}
        </details>
      ) : null}
      {(profile?.chapters ?? []).map((chapter) => (
        <ChapterSummary
          key={chapter.sectionId}
          chapter={chapter}
          outlineTitles={props.outlineTitles}
          onJumpToSource={props.onJumpToSource}
          onOpenPage={props.onOpenPage}
          onOpenChapter={props.onOpenChapter}
        />
      ))}
      {view.complete ? <p className="book-overview-complete">{overviewCompleteText(view.unreadablePages.length)}</p> : null}
    </ReaderSheet>
  );
}

export default BookOverviewSheet;
