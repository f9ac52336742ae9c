// The reading desk of chapter reading: the chapter rail, the heading row with progress and tools,
// and the chapter flow, in which the run's translated pages follow one another while it fills
// them in. What it shows is derived by `deskView`; this component keeps the sheets, the carried
// pages, the export message and the waiting seconds, and binds the flow's scrolling.
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { PageUsage } from '../../api';
import { ReaderSheet, SignInNotice, StatusToast } from '../../app';
import type { AnalysedDocument } from '../../pdf';
import type { ChapterQuizProgress, DocumentSection, Flashcard, GlossaryTerm, StudyResponse, TranslatedChapter, UserOverride } from '../../store';
import { remainingPagesHint, type BookMapView, type ChapterNotes, type OutlineStatus, type TranslationOverrideTarget } from '../../translation';
import { FlowPageMarker, useReportVisiblePosition } from '../flow/FlowPageMarker';
import { useFlowChromeHiding, FLOW_CHROME } from '../flow/useFlowChromeHiding';
import { useFlowPageRequests } from '../flow/useFlowPageRequests';
import { useHoldRequestedPage } from '../flow/useHoldRequestedPage';
import { useVisibleFlowPage } from '../flow/useVisibleFlowPage';
import { ImmersiveTranslationPage } from '../immersive/ImmersiveTranslationPage';
import type { ExcerptAction } from '../immersive/PassageSheet';
import { describeTranslationFailure } from '../selection/describeTranslationFailure';
import { carryPagesInto, hasPassages, keptCarriedPages, noCarriedPages, type CarriedPages } from './chapterEnd';
import { ChapterRail } from './ChapterRail';
import { storageNotice } from './storageNotice';
import { deskView, readyResponses, type DeskSection } from './deskView';
import { exportChapterOf } from './exportChapter';
import { latestCallbacks } from './latestCallbacks';
import { useWaitingSeconds } from './useWaitingSeconds';
import '../../app/buttons.css';
import './chapterDesk.css';

/** The open book as the desk needs it (the shell's `ReadyDocument` satisfies it). */
export interface DeskDocument {
  documentId: string;
  documentHash: string;
  handle: { document: AnalysedDocument };
}

/** The chapter quiz the desk opens; the shell shows it with the study subsystem's quiz. */
export interface DeskQuiz {
  documentId: string;
  chapter: TranslatedChapter | undefined;
  /** The chapter's title as the desk shows it (translated when the translation is known). */
  title: string | undefined;
  questions: StudyResponse['quiz'];
  onClose(): void;
  onAddFlashcard?(card: Flashcard): Promise<unknown>;
  onJump?(page: number): void;
  loadProgress(key: string): Promise<unknown>;
  saveProgress(key: string, progress: ChapterQuizProgress): Promise<unknown> | unknown;
}

/** The chapter's notes to save as Markdown. */
export interface DeskNotesExport {
  chapter: TranslatedChapter | undefined;
  /** The chapter's primary title, or nothing without a chapter. */
  title: string | undefined;
  pageIndex: number;
  glossaryTerms: readonly GlossaryTerm[];
  /** The reader's corrections of this book, whose term renderings the export lists. */
  overrides: readonly UserOverride[];
  documentHash: string;
}

/** How long an export message stays. */
const exportMessageMs = 2_500;

export interface ChapterDeskProps {
  documentState: DeskDocument;
  sections: readonly DocumentSection[];
  outlineTitles: Readonly<Record<string, string>>;
  bookMap?: BookMapView;
  glossaryTerms?: readonly GlossaryTerm[];
  outlineStatus: OutlineStatus;
  pageIndex: number;
  pageCount: number;

  notes: ChapterNotes;
  translatedChapterIds: ReadonlySet<string>;
  savedChapters: readonly TranslatedChapter[];
  pageUsage?: PageUsage | null;
  autoNotes: boolean;
  translationNeedsSignIn?: boolean;
  userOverrides?: readonly UserOverride[];
  translationLanguage?: string;

  query: string;
  onQueryChange(query: string): void;
  chapterSheetOpen?: boolean;
  onChapterSheetOpenChange?(open: boolean): void;
  sectionSheetOpen?: boolean;
  onSectionSheetOpenChange?(open: boolean): void;

  resumeOffset?: number;
  onVisiblePosition?(page: number, offset: number): void;
  onPageChange?(page: number): void;
  /** Authorises translation and opens the section (a chapter or one of its sections) by its identity. */
  onOpenChapter(section: DeskSection): void;

  reviewRequest?: number;
  study?: Pick<StudyResponse, 'keyPoints' | 'quiz'>;
  studyLoading?: boolean;
  studyError?: string;
  /** Why the study failed; a sign-in failure offers `onOpenAuth` beside the quiz's own text. */
  studyErrorCode?: 'study-sign-in' | 'study-no-content' | 'study-failed';
  onRetryStudy?(): void;
  onEnsureStudy?(): void;
  onOpenFlashcards?(): void;
  onOpenStudyNotes?(): void;
  onAddFlashcard?(card: Flashcard): Promise<unknown>;
  dueFlashcardCount?: number;
  savedFlashcardCount?: number;
  studyNoteCount?: number;
  onLoadQuizProgress(key: string): Promise<unknown>;
  onSaveQuizProgress(key: string, progress: ChapterQuizProgress): Promise<unknown> | unknown;
  /** Shows the chapter quiz (handed in by the shell). */
  renderQuiz(quiz: DeskQuiz): ReactNode;
  /** Saves the chapter's notes; the message to show (handed in by the shell). */
  onExportNotes(request: DeskNotesExport): Promise<string>;

  onOpenSource(page: number): void;
  onOpenReadableSource(page: number): void;
  onCaptureExcerpt?: ExcerptAction;
  onCreateCard?: ExcerptAction;
  onExplainExcerpt?: ExcerptAction;
  onEditTranslation?(target: TranslationOverrideTarget): void;
  onOpenGlossary?(): void;
  onOpenAuth?(): void;
  onToggleAutoNotes(): void;

  /** A view shown at the top of the canvas (the book structure panel after opening), or nothing. */
  arrival?: ReactNode;
}

const quizFailureText = '測驗準備失敗，請重試。';
const noTerms: readonly GlossaryTerm[] = [];
const noOverrides: readonly UserOverride[] = [];

/** Runs an action on the next animation frame, after the sheet that asked for it has closed. */
function nextFrame(action: () => void): void {
  requestAnimationFrame(() => action());
}

export function ChapterDesk(props: ChapterDeskProps) {
  const { notes, documentState, pageIndex, autoNotes, onOpenChapter } = props;
  const glossaryTerms = props.glossaryTerms ?? noTerms;
  const userOverrides = props.userOverrides ?? noOverrides;
  const [ownChapterSheet, setOwnChapterSheet] = useState(false);
  const chapterSheetOpen = props.chapterSheetOpen ?? ownChapterSheet;
  const setChapterSheet = (open: boolean) => {
    if (props.chapterSheetOpen === undefined) setOwnChapterSheet(open);
    props.onChapterSheetOpenChange?.(open);
  };
  const sectionSheetOpen = props.sectionSheetOpen ?? false;
  const [reviewOpen, setReviewOpen] = useState(false);
  const [quizOpen, setQuizOpen] = useState(false);
  const signInFromQuiz = (openAuth: () => void) => {
    setQuizOpen(false);
    nextFrame(openAuth);
  };
  const quizRetryButton =
    !props.studyLoading && props.onRetryStudy ? (
      <button type="button" onClick={props.onRetryStudy}>
        重新產生測驗
      </button>
    ) : null;
  const [flow, setFlow] = useState<HTMLDivElement | null>(null);
  const [carried, setCarried] = useState<CarriedPages>(noCarriedPages);
  const [exportMessage, setExportMessage] = useState<string | undefined>(undefined);
  const [forwardPageCallbacks] = useState(() => latestCallbacks<PageCallbacks>());
  const exportTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const targetKey = notes.target?.key;
  const view = deskView({
    sections: props.sections,
    outlineTitles: props.outlineTitles,
    bookMap: props.bookMap,
    pageIndex,
    pageCount: props.pageCount,
    query: props.query,
    target: notes.target,
    pages: notes.pages,
    done: notes.done,
    total: notes.total,
    exhausted: !!notes.exhausted,
    translatedChapterIds: props.translatedChapterIds,
    savedChapters: props.savedChapters,
    autoNotes,
    translationNeedsSignIn: props.translationNeedsSignIn ?? false,
  });
  const { current } = view;
  const exportChapter = useMemo(
    () =>
      current
        ? exportChapterOf(current, documentState.documentId, readyResponses(notes.pages), props.savedChapters, new Date().toISOString(), props.sections)
        : undefined,
    [current, documentState.documentId, notes.pages, props.savedChapters, props.sections],
  );

  // Carried pages stay only while the run is on the chapter they were carried into.
  const shownCarried = keptCarriedPages(carried, targetKey);
  useEffect(() => {
    if (shownCarried !== carried) setCarried(noCarriedPages);
  }, [shownCarried, carried]);

  // The review sheet opens on a new request, also one raised just before the desk was shown (the
  // tools guide's review from page mode), and closes when the run moves to another window.
  const seenReviewRequest = useRef(0);
  useEffect(() => {
    const request = props.reviewRequest ?? 0;
    if (request === seenReviewRequest.current) return;
    seenReviewRequest.current = request;
    if (request > 0) setReviewOpen(true);
  }, [props.reviewRequest]);
  const reviewTarget = useRef(targetKey);
  useEffect(() => {
    if (reviewTarget.current === targetKey) return;
    reviewTarget.current = targetKey;
    setReviewOpen(false);
  }, [targetKey]);

  useEffect(() => () => clearTimeout(exportTimer.current), []);

  const waitingSeconds = useWaitingSeconds(view.waitingForFirstPassage, targetKey);
  const anySheetOpen = chapterSheetOpen || (sectionSheetOpen && view.subsections.length > 0) || reviewOpen || quizOpen;
  useFlowChromeHiding(!!flow, anySheetOpen, flow);
  useFlowPageRequests(flow, notes.requestPages, targetKey);
  const visible = useVisibleFlowPage(flow, targetKey);
  useReportVisiblePosition(visible, props.onVisiblePosition);
  useHoldRequestedPage(flow, documentState.handle.document, pageIndex, props.resumeOffset ?? 0);

  // One function for the whole life of the desk, so that the rail's rows keep their markup.
  const chooseChapterRef = useRef<(section: DeskSection) => void>(() => undefined);
  chooseChapterRef.current = (section: DeskSection) => {
    setChapterSheet(false);
    nextFrame(() => onOpenChapter(section));
  };
  const chooseChapter = useCallback((section: DeskSection) => chooseChapterRef.current(section), []);
  const chooseSection = (section: DeskSection) => {
    props.onSectionSheetOpenChange?.(false);
    nextFrame(() => onOpenChapter(section));
  };
  const goToNextChapter = () => {
    const next = view.next;
    if (!next) return;
    setCarried((earlier) => carryPagesInto(keptCarriedPages(earlier, targetKey), next.sectionId, notes.pages));
    onOpenChapter(next);
  };
  const showExportMessage = (message: string) => {
    clearTimeout(exportTimer.current);
    setExportMessage(message);
    exportTimer.current = setTimeout(() => setExportMessage(undefined), exportMessageMs);
  };
  const runExport = async () => {
    showExportMessage(
      await props.onExportNotes({
        chapter: exportChapter,
        title: view.currentTitle?.primary,
        pageIndex,
        glossaryTerms,
        overrides: userOverrides,
        documentHash: documentState.documentHash,
      }),
    );
  };
  const openQuiz = () => {
    props.onEnsureStudy?.();
    setQuizOpen(true);
  };
  const openFlashcards = () => {
    if ((props.savedFlashcardCount ?? 0) === 0) props.onEnsureStudy?.();
    props.onOpenFlashcards?.();
  };

  // The flow's pages are given the same properties while only the desk's callbacks are new, as on
  // every keystroke of the rail's search: their passages are then not rendered again.
  const pageCallbacks = forwardPageCallbacks({
    onOpenSource: props.onOpenSource,
    onCaptureExcerpt: props.onCaptureExcerpt,
    onCreateCard: props.onCreateCard,
    onExplainExcerpt: props.onExplainExcerpt,
    onEditTranslation: props.onEditTranslation,
  });
  const translationLanguage = props.translationLanguage ?? 'zh-Hant';
  const book = documentState.handle.document;
  const { documentId, documentHash } = documentState;
  const commonPage = useMemo(
    () => ({ document: book, documentId, documentHash, ...pageCallbacks, userOverrides, translationLanguage }),
    [book, documentId, documentHash, pageCallbacks, userOverrides, translationLanguage],
  );
  const runPages = [...notes.pages].sort((a, b) => a.pageIndex - b.pageIndex);
  const carriedPages = shownCarried.pages.filter(hasPassages);
  const hint = remainingPagesHint(props.pageUsage);
  const keyPoints = props.study?.keyPoints ?? [];
  const progressShown = autoNotes && notes.total > 0;
  const storage = autoNotes ? storageNotice(notes.pages, notes.savingFails) : undefined;

  const rail = (
    <ChapterRail
      view={view}
      query={props.query}
      onQueryChange={props.onQueryChange}
      outlineStatus={props.outlineStatus}
      bookMap={props.bookMap}
      onChoose={chooseChapter}
    />
  );

  return (
    <div className="chapter-desk">
      <aside className="chapter-desk-rail" aria-label="章節導覽">
        {rail}
      </aside>
      <main className="chapter-desk-canvas">
        {progressShown ? (
          <div
            className="chapter-desk-progress"
            role="progressbar"
            aria-label="翻譯進度"
            aria-valuemin={0}
            aria-valuemax={notes.total}
            aria-valuenow={notes.done}
            {...{ [FLOW_CHROME]: '' }}
          >
            <span style={{ width: `${Math.round((notes.done / notes.total) * 100)}%` }} />
          </div>
        ) : null}
        {props.arrival ?? null}
        <header className="chapter-desk-heading" {...{ [FLOW_CHROME]: '' }}>
          <button type="button" className="secondary-button" aria-label={chapterSheetOpen ? '關閉目錄' : '開啟目錄'} onClick={() => setChapterSheet(!chapterSheetOpen)}>
            目錄
          </button>
          <div className="chapter-desk-titles">
            {view.kicker ? <p className="chapter-desk-kicker">{view.kicker}</p> : null}
            <h1>{view.headingTitle}</h1>
            {view.secondary ? <p lang="en" className="chapter-desk-secondary">{view.secondary}</p> : null}
          </div>
          {view.progress ? (
            <div className="chapter-desk-progress-text">
              <span>可閱讀 {view.progress.count}</span>
              {view.progress.status ? (
                <button type="button" aria-label={view.progress.label} onClick={props.onToggleAutoNotes}>
                  {view.progress.status}
                </button>
              ) : null}
            </div>
          ) : null}
          <div className="chapter-desk-tools">
            <button type="button" title="術語對照" aria-label="術語對照" onClick={props.onOpenGlossary}>
              術語
            </button>
            {view.subsections.length > 0 ? (
              <button type="button" title="章節" aria-label="章節" onClick={() => props.onSectionSheetOpenChange?.(true)}>
                章節
              </button>
            ) : null}
            {view.readyPages.size > 0 ? (
              <>
                <button type="button" title="進行本章觀念小測驗" aria-label="觀念測驗" disabled={props.studyLoading} onClick={openQuiz}>
                  測驗
                </button>
                <button
                  type="button"
                  title={exportMessage ?? '匯出本章 Markdown 筆記'}
                  aria-label={exportMessage ?? '匯出筆記'}
                  onClick={() => void runExport()}
                >
                  匯出
                </button>
              </>
            ) : null}
            <button type="button" disabled={props.studyLoading} onClick={openFlashcards}>
              記憶卡
              {(props.dueFlashcardCount ?? 0) > 0 ? <span className="chapter-desk-badge">{props.dueFlashcardCount}</span> : null}
            </button>
            <button type="button" title="我的筆記" aria-label="我的筆記" onClick={props.onOpenStudyNotes}>
              筆記
              {(props.studyNoteCount ?? 0) > 0 ? <span className="chapter-desk-badge">{props.studyNoteCount}</span> : null}
            </button>
          </div>
          {keyPoints.length > 0 ? (
            <section className="chapter-desk-key-points" aria-label="本章重點">
              <h2>本章重點</h2>
              <ul>
                {keyPoints.map((point) => (
                  <li key={point}>{point}</li>
                ))}
              </ul>
            </section>
          ) : null}
        </header>

        <div className="chapter-desk-primary">
          {storage ? (
            <section className="card chapter-desk-storage" role="alert">
              <h2>{storage.title}</h2>
              <p>{storage.detail}</p>
              {storage.canRetry ? (
                <button type="button" className="secondary-button" onClick={() => notes.retryFailedPages()}>
                  重試保存
                </button>
              ) : null}
            </section>
          ) : null}
          <PrimaryColumn
            view={view}
            props={props}
            waitingSeconds={waitingSeconds}
            startTitle={view.currentTitle?.primary ?? `第 ${pageIndex + 1} 頁`}
          />
          {autoNotes && notes.pages.length > 0 ? (
            <div className="chapter-flow" ref={setFlow}>
              <FlowPageMarker visible={visible} pageIndex={pageIndex} readyPages={[...view.readyPages.keys()]} />
              {carriedPages.map((page) => (
                <ImmersiveTranslationPage key={`carried-${page.pageIndex}`} {...commonPage} pageIndex={page.pageIndex} response={page.response!} chapterTitle={null} />
              ))}
              {carriedPages.length > 0 && view.title ? <h2 className="chapter-continues-heading">{view.title}</h2> : null}
              {runPages.map((page) => (
                <FlowPage key={page.pageIndex} page={page} chapterTitle={view.title} commonPage={commonPage} onOpenSource={pageCallbacks.onOpenSource} />
              ))}
              {view.chapterEnd ? (
                <footer className="chapter-desk-end" aria-label="章末操作">
                  <p>本章結束</p>
                  {view.next ? (
                    <button type="button" onClick={goToNextChapter}>
                      {view.nextTitle}
                    </button>
                  ) : null}
                  <button type="button" onClick={() => setReviewOpen(true)}>
                    複習本章
                  </button>
                </footer>
              ) : null}
            </div>
          ) : null}
          {hint ? <p className="chapter-desk-hint">{hint}</p> : null}
        </div>
      </main>

      <StatusToast message={exportMessage} />
      {chapterSheetOpen ? (
        <ReaderSheet title="目錄" eyebrow="CONTENTS" onClose={() => setChapterSheet(false)}>
          {rail}
        </ReaderSheet>
      ) : null}
      {sectionSheetOpen && view.subsections.length > 0 ? (
        <ReaderSheet title="本章目錄" eyebrow="CONTENTS" onClose={() => props.onSectionSheetOpenChange?.(false)}>
          <ul className="chapter-desk-sections">
            {view.subsections.map((sub) => (
              <li key={sub.section.sectionId}>
                <button type="button" onClick={() => chooseSection(sub.section)}>
                  <strong>{sub.title.primary}</strong>
                  {sub.title.secondary ? <span lang="en">{sub.title.secondary}</span> : null}
                </button>
              </li>
            ))}
          </ul>
        </ReaderSheet>
      ) : null}
      {reviewOpen ? (
        <ReviewSheet
          props={props}
          hasExportChapter={!!exportChapter}
          onClose={() => setReviewOpen(false)}
          onQuiz={() => setQuizOpen(true)}
        />
      ) : null}
      {quizOpen ? (
        (props.study?.quiz.length ?? 0) > 0 ? (
          props.renderQuiz({
            documentId: documentState.documentId,
            chapter: exportChapter,
            title: view.currentTitle?.primary,
            questions: props.study?.quiz ?? [],
            onClose: () => setQuizOpen(false),
            onAddFlashcard: props.onAddFlashcard,
            onJump: props.onPageChange,
            loadProgress: props.onLoadQuizProgress,
            saveProgress: props.onSaveQuizProgress,
          })
        ) : (
          <ReaderSheet title="本章測驗" onClose={() => setQuizOpen(false)}>
            {props.studyError && props.studyErrorCode === 'study-sign-in' && props.onOpenAuth ? (
              <SignInNotice failure={quizFailureText} onSignIn={() => signInFromQuiz(props.onOpenAuth!)} />
            ) : (
              <>
                {props.studyError ? (
                  <p role="alert">{quizFailureText}</p>
                ) : props.studyLoading ? (
                  <p>正在根據本章內容準備測驗…</p>
                ) : (
                  <p>目前沒有可用的測驗題目。</p>
                )}
                {quizRetryButton}
              </>
            )}
          </ReaderSheet>
        )
      ) : null}
    </div>
  );
}

export default ChapterDesk;

interface PrimaryColumnProps {
  view: ReturnType<typeof deskView>;
  props: ChapterDeskProps;
  waitingSeconds: number;
  startTitle: string;
}

function PrimaryColumn({ view, props, waitingSeconds, startTitle }: PrimaryColumnProps) {
  const { primary } = view;
  const readSource = (page: number) => props.onOpenReadableSource(page);
  if (primary.kind === 'waiting') {
    return (
      <section className="chapter-desk-card" aria-live="polite">
        <h2>{waitingSeconds >= 15 ? '翻譯回應比平常久' : '正在翻譯第一段'}</h2>
        <p>已等待 {waitingSeconds} 秒。譯文會逐段顯示，不必等整章完成。</p>
        <button type="button" onClick={() => readSource(props.pageIndex)}>
          先讀原文
        </button>
      </section>
    );
  }
  if (primary.kind === 'sign-in') {
    return (
      <section className="chapter-desk-card">
        <h2>登入後開始翻譯</h2>
        <p>書籍已匯入。登入後即可開始翻譯，原檔與閱讀進度都會保留。</p>
        {props.onOpenAuth ? (
          <button type="button" onClick={props.onOpenAuth}>
            登入並開始翻譯
          </button>
        ) : null}
        <button type="button" onClick={() => readSource(props.pageIndex)}>
          先讀原文
        </button>
      </section>
    );
  }
  if (primary.kind === 'failure') {
    return (
      <section className="chapter-desk-card" role="alert">
        <h2>{primary.title}</h2>
        <p>{primary.failure.detail}</p>
        {primary.failure.action === 'login' && props.onOpenAuth ? (
          <button type="button" onClick={props.onOpenAuth}>
            重新登入
          </button>
        ) : null}
        {primary.canRetry ? (
          <button type="button" onClick={() => props.notes.retryFailedPages()}>
            重試未完成頁面
          </button>
        ) : null}
        <button type="button" onClick={() => readSource(primary.page.pageIndex)}>
          以原文閱讀本章
        </button>
      </section>
    );
  }
  if (primary.kind === 'start' && !props.arrival) {
    return (
      <section className="chapter-desk-card chapter-desk-start">
        <p className="chapter-desk-badge-line">中文閱讀</p>
        <h2>{startTitle}</h2>
        <p>以中文閱讀這一章，需要時再對照原文。</p>
        <button type="button" onClick={props.onToggleAutoNotes}>
          開始讀這一章
        </button>
      </section>
    );
  }
  return null;
}

type PageCallbacks = Pick<
  Parameters<typeof ImmersiveTranslationPage>[0],
  'onOpenSource' | 'onCaptureExcerpt' | 'onCreateCard' | 'onExplainExcerpt' | 'onEditTranslation'
>;

interface FlowPageProps {
  page: ChapterDeskProps['notes']['pages'][number];
  chapterTitle: string;
  commonPage: Omit<Parameters<typeof ImmersiveTranslationPage>[0], 'pageIndex' | 'response' | 'chapterTitle'>;
  onOpenSource(page: number): void;
}

function FlowPage({ page, chapterTitle, commonPage, onOpenSource }: FlowPageProps) {
  const n = page.pageIndex + 1;
  const streaming = (page.status === 'queued' || page.status === 'running') && !!page.response && page.response.sections.length > 0;
  if (page.status === 'ready' && page.response) {
    return <ImmersiveTranslationPage {...commonPage} pageIndex={page.pageIndex} response={page.response} chapterTitle={chapterTitle} />;
  }
  if (streaming) {
    return (
      <>
        <ImmersiveTranslationPage {...commonPage} pageIndex={page.pageIndex} response={page.response!} chapterTitle={chapterTitle} />
        <div className="chapter-flow-placeholder streaming" aria-label={`第 ${n} 頁整理中`}>
          <span className="line" />
          <span className="line" />
        </div>
      </>
    );
  }
  if (page.status === 'queued' || page.status === 'running') {
    return (
      <div className="chapter-flow-placeholder" data-page-index={page.pageIndex} aria-label={`第 ${n} 頁處理中`}>
        <p>第 {n} 頁</p>
        <p>{page.status === 'running' ? '正在整理…' : '等待中'}</p>
        <span className="line" />
        <span className="line" />
        <span className="line" />
      </div>
    );
  }
  if (page.status === 'idle') {
    return (
      <div className="chapter-flow-placeholder" data-page-index={page.pageIndex} aria-label={`第 ${n} 頁`}>
        第 {n} 頁
      </div>
    );
  }
  if (page.status === 'unavailable') {
    const failure = describeTranslationFailure(page);
    return (
      <div className="chapter-flow-source" data-page-index={page.pageIndex}>
        <p>第 {n} 頁 · 原文</p>
        <p>{failure.title}</p>
        <p className="chapter-flow-source-detail">{failure.detail}</p>
        <button type="button" onClick={() => onOpenSource(page.pageIndex)}>
          開啟第 {n} 頁原文
        </button>
      </div>
    );
  }
  return (
    <div className="chapter-flow-source">
      <p>第 {n} 頁 · 原文</p>
      <p>本頁保留原文呈現。</p>
      <button type="button" onClick={() => onOpenSource(page.pageIndex)}>
        開啟第 {n} 頁原文
      </button>
    </div>
  );
}

interface ReviewSheetProps {
  props: ChapterDeskProps;
  hasExportChapter: boolean;
  onClose(): void;
  onQuiz(): void;
}

function ReviewSheet({ props, hasExportChapter, onClose, onQuiz }: ReviewSheetProps) {
  const saved = props.savedFlashcardCount ?? 0;
  const choose = (needsStudy: boolean, action: (() => void) | undefined) => {
    onClose();
    if (needsStudy) props.onEnsureStudy?.();
    if (action) nextFrame(action);
  };
  return (
    <ReaderSheet title="複習本章" eyebrow="REVIEW" onClose={onClose}>
      <div className="chapter-desk-review" role="group" aria-label="本章複習方式">
        <button type="button" disabled={props.studyLoading} onClick={() => choose(saved === 0, props.onOpenFlashcards)}>
          <strong>記憶卡</strong>
          <span>{saved > 0 ? `複習已保存的 ${saved} 張卡片` : '點選後準備本章的 AI 記憶卡'}</span>
        </button>
        {hasExportChapter ? (
          <button type="button" onClick={() => choose(true, onQuiz)}>
            <strong>觀念測驗</strong>
            <span>用幾題小測驗檢查理解</span>
          </button>
        ) : null}
        <button type="button" onClick={() => choose(false, props.onOpenStudyNotes)}>
          <strong>本章筆記</strong>
          <span>查看筆記與摘錄</span>
        </button>
      </div>
    </ReaderSheet>
  );
}
