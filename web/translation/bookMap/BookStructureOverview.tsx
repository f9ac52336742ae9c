// The book structure panel shown after a book is opened: cover, counts, the overview or the core
// chapters, the opening preparation's progress, a start or resume button and the first chapters.
import type { PageUsage } from '../../api';
import { isPlaceholderOutlineTitle } from '../../pdf';
import type { BookProfile, DocumentSection } from '../../store';
import { BookCoverCanvas, type CoverSource } from './BookCoverCanvas';
import {
  bilingualTitle,
  bookStructureStats,
  chapterDisplayTitle,
  chapterLabels,
  chapterLevelSections,
  coreScopeSections,
  chapterNumberText,
  titleBesideNumber,
  remainingPagesHint,
  type BookMapView,
} from '../labels/chapterLabels';
import type { OpeningProgress } from '../opening/openingPreparation';
import './bookStructure.css';

export interface BookStructureOverviewProps {
  title: string;
  document: CoverSource | null | undefined;
  pageCount: number;
  sections: readonly DocumentSection[];
  /** Translated section titles by section id. */
  outlineTitles?: Readonly<Record<string, string>>;
  bookMap?: BookMapView;
  profile?: BookProfile;
  pageUsage?: PageUsage | null;
  openingProgress?: OpeningProgress;
  onOpenSource?: () => void;
  onSelectSection: (section: DocumentSection) => void;
  onContinue?: () => void;
  lastReadPageIndex?: number;
  onDismiss?: () => void;
  onOpenOverview?: () => void;
  /** The book's sections are still being found (outline, contents pages): no chapter count yet. */
  sectionsPending?: boolean;
}

export const listedChapters = 12;
const synopsisLength = 600;
const shortDocumentPages = 12;

function chapterFigure(chapterCount: number, pageCount: number, pending: boolean): string {
  if (chapterCount > 0) return `${chapterCount} 個章節`;
  // Until the sections are known the book is not yet one read by its pages: say what the rail says.
  if (pending) return '正在辨識章節…';
  return pageCount <= shortDocumentPages ? '短篇文件' : '依頁面閱讀';
}

/** A chapter's pages, 1-based; a chapter of one page names that page alone. */
function chapterPages(section: DocumentSection): string {
  return section.pageEnd > section.pageStart ? `第 ${section.pageStart + 1}–${section.pageEnd + 1} 頁` : `第 ${section.pageStart + 1} 頁`;
}

function openingText(progress: OpeningProgress): string {
  if (progress.done >= progress.total) return '首章開頭與各章第一頁已可閱讀';
  return `已準備 ${progress.done}／${progress.total} 頁${progress.blocked ? '，部分頁面尚未完成' : ''}`;
}

export function BookStructureOverview(props: BookStructureOverviewProps) {
  const { title, pageCount, sections, profile, openingProgress, onSelectSection } = props;
  const shownTitle = (section: DocumentSection) => props.outlineTitles?.[section.sectionId]?.trim() || section.title;
  const stats = bookStructureStats(sections, props.bookMap);
  const chapters = chapterLevelSections(sections);
  const labels = chapterLabels(chapters.map((section) => section.title));
  const core = coreScopeSections(sections);
  const synopsis = profile?.synopsis.trim() ?? '';
  const topics = (profile?.keyTopics ?? []).filter((topic) => !isPlaceholderOutlineTitle(topic));
  const coverage = profile?.coverage;
  const hint = remainingPagesHint(props.pageUsage);
  const lastRead = props.lastReadPageIndex ?? 0;

  return (
    <section className="book-structure" role="region" aria-label="全書結構" aria-live="polite">
      <header className="book-structure-bar">
        {props.bookMap?.complete ? <p className="book-structure-status">目錄已載入</p> : null}
        {props.onOpenSource ? (
          <button type="button" onClick={props.onOpenSource}>
            查看原頁
          </button>
        ) : null}
        {props.onDismiss ? (
          <button type="button" aria-label="收起全書結構" onClick={props.onDismiss}>
            ×
          </button>
        ) : null}
      </header>

      <div className="book-structure-identity">
        <BookCoverCanvas document={props.document} title={title} />
        <p className="book-structure-kicker">
          這本書 <span lang="en">BOOK OVERVIEW</span>
        </p>
        <h2>{title}</h2>
        <dl aria-label="書籍分析結果">
          <div>
            <dt>頁數</dt>
            <dd>{pageCount}</dd>
          </div>
          <div>
            <dt>章節</dt>
            <dd>{chapterFigure(stats.chapterCount, pageCount, props.sectionsPending ?? false)}</dd>
          </div>
          <div>
            <dt>圖表</dt>
            <dd>{stats.visualCount > 0 ? stats.visualCount : '-'}</dd>
          </div>
        </dl>
      </div>

      {synopsis !== '' ? (
        <div className="book-structure-synopsis">
          <p>{synopsis.length > synopsisLength ? `${synopsis.slice(0, synopsisLength)}…` : synopsis}</p>
          {coverage ? (
            <p>{`AI 分段概覽 · 已整理 ${coverage.processedPages.length} / ${coverage.totalPages} 頁`}</p>
          ) : null}
          {topics.length > 0 ? (
            <ul className="book-structure-topics">
              {topics.map((topic) => (
                <li key={topic}>{topic}</li>
              ))}
            </ul>
          ) : null}
        </div>
      ) : core.length > 0 ? (
        <div className="book-structure-core">
          <h3>核心範圍</h3>
          {core.map(({ section }) => (
            <button type="button" key={section.sectionId} onClick={() => onSelectSection(section)}>
              {chapterDisplayTitle(shownTitle(section))}
            </button>
          ))}
        </div>
      ) : null}

      {props.onOpenOverview ? (
        <button type="button" onClick={props.onOpenOverview}>
          {coverage ? '查看完整概覽與來源' : '產生全書概覽'}
        </button>
      ) : null}

      {openingProgress && openingProgress.total >= 1 ? <p className="book-structure-opening">{openingText(openingProgress)}</p> : null}

      {props.onContinue ? (
        <button type="button" className="book-structure-continue" onClick={props.onContinue}>
          {lastRead > 0 ? `從第 ${lastRead + 1} 頁接著讀` : '開始閱讀第一章'}
        </button>
      ) : null}

      <ol className="book-structure-chapters">
        {chapters.slice(0, listedChapters).map((section, index) => {
          const label = labels[index];
          const { primary, secondary } = bilingualTitle(shownTitle(section), label);
          const number = chapterNumberText(section.title, label, index);
          return (
            <li key={section.sectionId}>
              <button type="button" onClick={() => onSelectSection(section)}>
                <span className="book-structure-number">{number}</span>
                <strong>{titleBesideNumber(primary, number)}</strong>
                {secondary ? <span lang="en">{secondary}</span> : null}
                <span className="book-structure-pages">{chapterPages(section)}</span>
              </button>
            </li>
          );
        })}
      </ol>
      {chapters.length > listedChapters ? <p>{`還有 ${chapters.length - listedChapters} 章，可從左側目錄選擇。`}</p> : null}
      {hint ? <p className="pages-left">{hint}</p> : null}
    </section>
  );
}
