// The home screen when no book is open: loading, the "today" page of a reader with books, or the
// first-use page that invites choosing a PDF or trying the built-in sample.
import { ArrowRight, Plus } from '@phosphor-icons/react';
import { SAMPLE_BOOK_COVER_TITLE, SAMPLE_BOOK_DISPLAY_TITLE, SAMPLE_BOOK_LICENCE_LINE, SAMPLE_BOOK_PREVIEW_PATH } from '../sampleBook/sampleBook';
import { FilePickerLabel } from './FilePickerLabel';
import { BookCover, GeneratedCover } from './GeneratedCover';
import { isSampleBook, progressPercent, progressWidth, readingPage, type ShelfBook } from './shelfBook';
import '../buttons.css';
import './home.css';

export interface LandingStageProps {
  onChoosePdf: () => void;
  onOpenSample: () => void;
  onOpenBook: (book: ShelfBook) => void;
  onStartReview: (book: ShelfBook) => void;
  onManageBooks: () => void;
  recentBooks: readonly ShelfBook[];
  shelfLoading: boolean;
  fileInputId: string;
  notice?: string;
  /** Today's date for the header; the current time by default. */
  today?: Date;
}

const sourceMissing = (book: ShelfBook) => book.sourceSaved === false;
const openLabel = (book: ShelfBook) => (sourceMissing(book) ? `${book.title}，選取原檔後接著讀` : `${book.title}，接著讀`);

function Notice({ notice }: { notice?: string }) {
  return notice ? (
    <p className="landing-notice" role="alert">
      {notice}
    </p>
  ) : null;
}

function LoadingStage() {
  return (
    <section className="reader-stage landing-stage shelf-loading" aria-label="正在整理書櫃" aria-busy="true">
      <span className="shelf-cover shelf-cover-placeholder" aria-hidden="true" />
      <p>正在整理你的書櫃…</p>
    </section>
  );
}

let todayFormat: Intl.DateTimeFormat | undefined;

/**
 * The header's date, in a format made on first use: making it loads the locale's calendar data,
 * which costs start-up a noticeable moment and which the first-use page never needs.
 */
function formatToday(day: Date): string {
  todayFormat ??= new Intl.DateTimeFormat('zh-TW', { weekday: 'long', month: 'long', day: 'numeric' });
  return todayFormat.format(day);
}

function TodayStage(props: LandingStageProps) {
  const { recentBooks, onOpenBook, onOpenSample, onStartReview, onManageBooks } = props;
  const first = recentBooks[0];
  const due = recentBooks.reduce((sum, book) => sum + book.dueFlashcards, 0);
  const chapters = recentBooks.reduce((sum, book) => sum + book.translatedChapters, 0);
  const sampleShown = recentBooks.some(isSampleBook);
  return (
    <section className="reader-stage landing-stage returning today-home">
      <header className="today-header">
        <p className="today-date">{formatToday(props.today ?? new Date())}</p>
        <h1>我的書櫃</h1>
        <p>挑一本書，接續上次的閱讀進度。</p>
      </header>
      <Notice notice={props.notice} />
      <section className="today-section today-continue">
        <div className="today-section-head">
          <h2>繼續閱讀</h2>
          <span className="today-percent">{`${progressPercent(first)}%`}</span>
        </div>
        <button type="button" className="today-continue-card" aria-label={openLabel(first)} onClick={() => onOpenBook(first)}>
          <BookCover book={first} />
          <span className="today-continue-text">
            <span className="today-eyebrow">正在閱讀</span>
            <strong className="today-book-title">{first.title}</strong>
            <span className="today-book-page">{`${isSampleBook(first) ? '第 1 章 · ' : ''}讀到第 ${readingPage(first)} 頁`}</span>
            <span className="today-progress">
              <span className="today-progress-bar" style={{ width: `${progressWidth(first)}%` }} />
            </span>
            <span className="today-continue-action">
              {'繼續閱讀 '}
              <ArrowRight size={14} aria-hidden="true" />
            </span>
          </span>
        </button>
      </section>
      <section className="today-section today-review">
        <div className="today-section-head">
          <h2>複習</h2>
          <span>需要時再開啟</span>
        </div>
        <div className="today-review-card">
          {due > 0 ? (
            <p className="today-count">
              <strong>{`${due} 張`}</strong>
              <span>待複習記憶卡</span>
            </p>
          ) : null}
          {chapters > 0 ? (
            <p className="today-count">
              <strong>{`${chapters} 個`}</strong>
              <span>可回顧章節</span>
            </p>
          ) : null}
          {due === 0 && chapters === 0 ? <p>看到重要的段落，可隨時寫筆記或製成卡片。</p> : null}
          <button type="button" className="secondary-button" onClick={() => onStartReview(first)}>
            {due > 0 ? '開始複習' : '回到章節'}
          </button>
        </div>
      </section>
      <section className="today-section today-recent">
        <div className="today-section-head">
          <h2>最近書籍</h2>
          <span>{`${recentBooks.length} 本`}</span>
          <button type="button" className="quiet-button" onClick={onManageBooks}>
            管理書櫃
          </button>
        </div>
        <div className="today-recent-row">
          {recentBooks.map((book) => (
            <button key={book.contentHash} type="button" className="today-recent-book" aria-label={openLabel(book)} onClick={() => onOpenBook(book)}>
              <BookCover book={book} />
              <strong>{book.title}</strong>
              <span>{sourceMissing(book) ? '選取原檔後接著讀' : `第 ${readingPage(book)} 頁`}</span>
            </button>
          ))}
          {sampleShown ? null : (
            <button type="button" className="today-recent-book today-sample-entry" onClick={onOpenSample}>
              <GeneratedCover title={SAMPLE_BOOK_COVER_TITLE} label="試讀範例" />
              <strong>{SAMPLE_BOOK_DISPLAY_TITLE}</strong>
              <span>{SAMPLE_BOOK_LICENCE_LINE}</span>
            </button>
          )}
          <FilePickerLabel fileInputId={props.fileInputId} onChoosePdf={props.onChoosePdf} className="today-recent-book today-add-tile">
            <span className="shelf-cover shelf-cover-add" aria-hidden="true">
              <Plus size={22} />
            </span>
            <strong>加入原文書</strong>
            <span>PDF</span>
          </FilePickerLabel>
        </div>
      </section>
    </section>
  );
}

const features: readonly [string, string][] = [
  ['原文與中文同頁', '需要時再展開原文，不必切換工具。'],
  ['圖表保留原貌', '閱讀上下文時，圖表仍留在原來的位置。'],
  ['記住閱讀進度', '下次打開，直接從上次停下的地方繼續。'],
];

function FirstUseStage(props: LandingStageProps) {
  return (
    <section className="reader-stage landing-stage landing-first-use">
      <div className="landing-welcome">
        <h1>
          難讀的原文書，<em>從這裡讀懂</em>。
        </h1>
        <p>把英文專業書放進來，用中文接著讀。遇到不懂的段落，隨時看解釋、對照原文。</p>
        <Notice notice={props.notice} />
        <FilePickerLabel fileInputId={props.fileInputId} onChoosePdf={props.onChoosePdf} className="primary-button landing-choose">
          {props.notice ? '重新選擇 PDF' : '選擇 PDF 開始'}
        </FilePickerLabel>
        <p className="landing-note">書檔保存在這台裝置，下次從原處接著讀</p>
      </div>
      <button type="button" className="landing-sample-card" onClick={props.onOpenSample}>
        <img className="landing-sample-preview" src={SAMPLE_BOOK_PREVIEW_PATH} alt="" />
        <span className="landing-sample-text">
          <span>先用真正的原文頁面試讀</span>
          <strong>{SAMPLE_BOOK_DISPLAY_TITLE}</strong>
          <span>{`${SAMPLE_BOOK_LICENCE_LINE} · 已有中文譯文`}</span>
          <span className="landing-sample-action">
            {'開始 3 分鐘試讀 '}
            <ArrowRight size={14} aria-hidden="true" />
          </span>
        </span>
      </button>
      <ul className="landing-features" aria-label="Quillmere 閱讀方式">
        {features.map(([title, text]) => (
          <li key={title}>
            <strong>{title}</strong>
            <span>{text}</span>
          </li>
        ))}
      </ul>
      <button type="button" className="quiet-button landing-manage" onClick={props.onManageBooks}>
        管理書櫃
      </button>
    </section>
  );
}

export function LandingStage(props: LandingStageProps) {
  if (props.shelfLoading) return <LoadingStage />;
  return props.recentBooks.length > 0 ? <TodayStage {...props} /> : <FirstUseStage {...props} />;
}
