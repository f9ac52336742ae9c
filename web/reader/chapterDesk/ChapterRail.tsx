// The chapter list of the desk, shown in the side rail and in the contents sheet.
import { memo, useEffect, useMemo, useState } from 'react';
import { Check } from '@phosphor-icons/react';
import type { BookMapView, OutlineStatus } from '../../translation';
import type { DeskSection, DeskView, RailEntry, SubsectionEntry } from './deskView';

export interface ChapterRailProps {
  view: DeskView;
  query: string;
  onQueryChange(query: string): void;
  outlineStatus: OutlineStatus;
  bookMap: BookMapView | undefined;
  /** A chapter or section was chosen: it is opened by its identity. */
  onChoose(section: DeskSection): void;
}

const noSubsections: readonly SubsectionEntry[] = [];

/**
 * Rows drawn at once: a little more than a rail shows on a laptop's screen. More follow, a page at a
 * time, while the end of the list is in view, so a keystroke of the search redraws only about what
 * the reader sees.
 */
const railPageRows = 16;

interface RailRowProps {
  entry: RailEntry;
  subsections: readonly SubsectionEntry[];
  onChoose(section: DeskSection): void;
}

/** Rows whose shown values are unchanged keep their markup while a search types on. */
function sameRow(before: RailRowProps, after: RailRowProps): boolean {
  const a = before.entry;
  const b = after.entry;
  return (
    a.section === b.section &&
    a.number === b.number &&
    a.title === b.title &&
    a.size === b.size &&
    a.readable === b.readable &&
    a.current === b.current &&
    a.processing === b.processing &&
    before.subsections === after.subsections &&
    before.onChoose === after.onChoose
  );
}

const RailRow = memo(function RailRow({ entry, subsections, onChoose }: RailRowProps) {
  return (
    <li>
      <button
        type="button"
        className={entry.current ? 'chapter-rail-entry active' : 'chapter-rail-entry'}
        aria-current={entry.current ? 'true' : undefined}
        onClick={() => onChoose(entry.section)}
      >
        <span className="chapter-rail-number">{entry.number}</span>
        <span className="chapter-rail-titles">
          <strong>{entry.title.primary}</strong>
          {entry.title.secondary ? <span lang="en">{entry.title.secondary}</span> : null}
        </span>
        <span className="chapter-rail-size">{entry.size}</span>
        {entry.readable ? (
          <span className="chapter-rail-state readable">
            <Check aria-hidden="true" /> 可閱讀
          </span>
        ) : entry.processing ? (
          <span className="chapter-rail-state">整理中</span>
        ) : null}
      </button>
      {subsections.length > 0 ? (
        <ul className="chapter-rail-subsections">
          {subsections.map((sub) => (
            <li key={sub.section.sectionId}>
              <button type="button" onClick={() => onChoose(sub.section)}>
                {sub.title.primary}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}, sameRow);

export function ChapterRail({ view, query, onQueryChange, outlineStatus, bookMap, onChoose }: ChapterRailProps) {
  const listed = useMemo(() => view.railEntries.filter((entry) => entry.listed), [view.railEntries]);
  // A long book's rail grows as it is scrolled, so a keystroke of the search redraws a page of rows
  // at most. A new search starts again at one page in the render of its keystroke itself, so the
  // rows grown for the search before are not redrawn first and removed after.
  const [limit, setLimit] = useState(railPageRows);
  const [limitQuery, setLimitQuery] = useState(query);
  if (limitQuery !== query) {
    setLimitQuery(query);
    setLimit(railPageRows);
  }
  const [more, setMore] = useState<HTMLLIElement | null>(null);
  // Observed anew after each page: a new observer reports where the end of the list is now, so a
  // rail taller than a page keeps growing until its end is out of view.
  useEffect(() => {
    if (!more || typeof IntersectionObserver !== 'function') return undefined;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setLimit((shown) => shown + railPageRows);
    });
    observer.observe(more);
    return () => observer.disconnect();
  }, [more, limit]);
  // The current chapter is always among the rows drawn.
  const shown = listed.slice(0, Math.max(limit, listed.findIndex((entry) => entry.current) + 1));
  return (
    <div className="chapter-rail">
      <header className="chapter-rail-header">
        <p>
          目錄 <span lang="en">CONTENTS</span>
        </p>
        <p className="chapter-rail-count">{view.railHeader}</p>
        {view.readableText ? <p className="chapter-rail-readable">{view.readableText}</p> : null}
      </header>
      <input
        type="search"
        className="chapter-rail-search"
        placeholder="搜尋章節"
        aria-label="搜尋章節"
        value={query}
        onChange={(event) => onQueryChange(event.target.value)}
      />
      {outlineStatus === 'loading' ? <p className="chapter-rail-note">正在辨識章節…</p> : null}
      <ol className="chapter-rail-list">
        {shown.map((entry, slot) => (
          // Keyed by place: a search that lists other chapters rewrites the texts of the rows in
          // place instead of removing rows and building new ones.
          <RailRow
            key={slot}
            entry={entry}
            subsections={entry.current ? view.subsections : noSubsections}
            onChoose={onChoose}
          />
        ))}
        {shown.length < listed.length ? <li ref={setMore} className="chapter-rail-more" aria-hidden="true" /> : null}
      </ol>
      {outlineStatus === 'ready' && listed.length === 0 ? (
        <p className="chapter-rail-note">{view.chapters.length > 0 ? '找不到相符章節' : '這本書沒有可用的章節目錄'}</p>
      ) : null}
      {bookMap?.map && !bookMap.complete ? (
        <p className="chapter-rail-note">正在本機分析全書結構 {Math.round(bookMap.progress * 100)}%</p>
      ) : null}
    </div>
  );
}
