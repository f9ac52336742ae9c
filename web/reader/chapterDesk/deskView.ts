// Everything the chapter desk shows, derived on every render from its properties: the chapters
// and the current one, the rail entries, the chapter and section titles, the run's progress, the
// page that failed, and which case the primary column is in.
import { type ChapterTarget, type DocumentSection, type LearningResponse, type TranslatedChapter } from '../../store';
import {
  bilingualTitle,
  chapterLabels,
  chapterLevelSections,
  chapterNumberText,
  titleBesideNumber,
  chapterPageProgress,
  chapterProgressCount,
  chapterProgressLabel,
  countChapters,
  isPageWithoutText,
  isSectionLabel,
  nextEntryWords,
  parseChapterNumber,
  type BilingualTitle,
  type BookMapView,
  type ChapterPageState,
} from '../../translation';
import { describeTranslationFailure, type TranslationFailure } from '../selection/describeTranslationFailure';
import { isChapterEndReached } from './chapterEnd';
import {
  chapterAtPage,
  chapterOfTarget,
  chapterSearchText,
  chapterSizeText,
  displayTitleOf,
  isReadableChapter,
  normalisedQuery,
  railHeaderCount,
  subsectionsOf,
} from './chapterRail';
import { chapterHeadings, chapterTitleOf, matchSectionHeadings, numberSections, sectionTitleOf } from './sectionHeadings';

export interface DeskInputs {
  sections: readonly DocumentSection[];
  outlineTitles: Readonly<Record<string, string>>;
  bookMap: BookMapView | undefined;
  pageIndex: number;
  pageCount: number;
  query: string;
  target: ChapterTarget | undefined;
  pages: readonly ChapterPageState[];
  done: number;
  total: number;
  exhausted: boolean;
  translatedChapterIds: ReadonlySet<string>;
  savedChapters: readonly TranslatedChapter[];
  autoNotes: boolean;
  translationNeedsSignIn: boolean;
}

/** A section as the desk opens it: by its identity, at its first page. */
export type DeskSection = Pick<DocumentSection, 'sectionId' | 'pageStart'>;

export interface RailEntry {
  section: DocumentSection;
  /** Whether the search lists it (rows stay in place, hidden, so typing never rebuilds the list). */
  listed: boolean;
  number: string;
  title: BilingualTitle;
  size: string;
  readable: boolean;
  current: boolean;
  processing: boolean;
}

export interface SubsectionEntry {
  section: DocumentSection;
  title: BilingualTitle;
}

export type PrimaryCase =
  | { kind: 'waiting' }
  | { kind: 'sign-in' }
  | { kind: 'failure'; page: ChapterPageState; failure: TranslationFailure; title: string; canRetry: boolean }
  | { kind: 'start' }
  | { kind: 'none' };

export interface DeskView {
  chapters: DocumentSection[];
  labels: string[];
  chapterCount: number;
  railHeader: string;
  readableCount: number;
  /** "已有 2 章可閱讀", naming sections as sections ("已有 1 章、1 節可閱讀"); nothing when none is readable. */
  readableText: string | undefined;
  railEntries: RailEntry[];
  current: DocumentSection | undefined;
  currentPosition: number;
  next: DocumentSection | undefined;
  nextTitle: string | undefined;
  /** The heading row's line above its title; nothing when it would only repeat the title ("第 1 頁"). */
  kicker: string | undefined;
  /** The chapter title as the flow shows it. */
  title: string;
  /** The heading row's title: under a kicker "第 1 章", without the chapter's own number ("研究方法"). */
  headingTitle: string;
  secondary: string | undefined;
  /** The current chapter's display title as Chinese primary and English secondary. */
  currentTitle: BilingualTitle | undefined;
  subsections: SubsectionEntry[];
  readyPages: Map<number, LearningResponse>;
  processing: boolean;
  hasPassages: boolean;
  waitingForFirstPassage: boolean;
  progress: { count: string; status?: string; label: string } | undefined;
  primary: PrimaryCase;
  chapterEnd: boolean;
}

/** The run's ready pages that have a response, by page index in page order. */
export function readyResponses(pages: readonly ChapterPageState[]): Map<number, LearningResponse> {
  const ready = new Map<number, LearningResponse>();
  for (const page of [...pages].sort((a, b) => a.pageIndex - b.pageIndex)) {
    if (page.status === 'ready' && page.response) ready.set(page.pageIndex, page.response);
  }
  return ready;
}

/** Pages that did not become ready; a page without text of its own is finished, not failed. */
function failedPages(pages: readonly ChapterPageState[]): ChapterPageState[] {
  return pages.filter((page) => page.status === 'unavailable' && !isPageWithoutText(page));
}

function failurePage(pages: readonly ChapterPageState[], pageIndex: number): ChapterPageState | undefined {
  const unavailable = failedPages(pages);
  return unavailable.find((page) => page.pageIndex === pageIndex) ?? unavailable[0];
}

interface BookChapters {
  chapters: DocumentSection[];
  labels: string[];
  chapterCount: number;
}

/** The chapters of a list of sections, worked out once per list (a search re-derives the view per keystroke). */
const chaptersBySections = new WeakMap<readonly DocumentSection[], BookChapters>();

function bookChapters(sections: readonly DocumentSection[]): BookChapters {
  let known = chaptersBySections.get(sections);
  if (!known) {
    const chapters = chapterLevelSections(sections);
    const labels = chapterLabels(chapters.map((chapter) => chapter.title));
    known = { chapters, labels, chapterCount: countChapters(chapters.map((chapter) => chapter.title)) };
    chaptersBySections.set(sections, known);
  }
  return known;
}

interface ChapterTitles {
  displayTitle: string;
  title: BilingualTitle;
  searchText: string;
}

/** A chapter's shown titles and search text, kept while its display title and label stay the same. */
const titlesByChapter = new WeakMap<DocumentSection, ChapterTitles & { label: string }>();

function chapterTitles(chapter: DocumentSection, displayTitle: string, label: string): ChapterTitles {
  const known = titlesByChapter.get(chapter);
  if (known && known.displayTitle === displayTitle && known.label === label) return known;
  const fresh = { displayTitle, label, title: bilingualTitle(displayTitle, label), searchText: chapterSearchText(displayTitle, label, chapter.title) };
  titlesByChapter.set(chapter, fresh);
  return fresh;
}

/**
 * A chapter's rail entry as last derived, given again while every shown value is the same: a
 * keystroke of the search then changes only the entries whose `listed` flipped, so typing makes
 * little garbage and the rail's rows compare unchanged at once.
 */
const entryByChapter = new WeakMap<DocumentSection, RailEntry>();

/** A chapter's number and size texts, kept while its title, label, position and book map stay the same. */
const figuresByChapter = new WeakMap<DocumentSection, { label: string; position: number; map: BookMapView['map']; number: string; size: string }>();

/** A chapter's title as its rail entry shows it beside the number, kept while both stay the same. */
const shownTitleByChapter = new WeakMap<DocumentSection, { of: BilingualTitle; number: string; title: BilingualTitle }>();

function titleShownBeside(chapter: DocumentSection, title: BilingualTitle, number: string): BilingualTitle {
  const known = shownTitleByChapter.get(chapter);
  if (known && known.of === title && known.number === number) return known.title;
  const primary = titleBesideNumber(title.primary, number);
  const shown = primary === title.primary ? title : { ...title, primary };
  shownTitleByChapter.set(chapter, { of: title, number, title: shown });
  return shown;
}

function railEntry(
  chapter: DocumentSection,
  position: number,
  label: string,
  titles: ChapterTitles,
  map: BookMapView['map'],
  state: Pick<RailEntry, 'listed' | 'readable' | 'current' | 'processing'>,
): RailEntry {
  let figures = figuresByChapter.get(chapter);
  if (!figures || figures.label !== label || figures.position !== position || figures.map !== map) {
    figures = { label, position, map, number: chapterNumberText(chapter.title, label, position), size: chapterSizeText(chapter, map) };
    figuresByChapter.set(chapter, figures);
  }
  const title = titleShownBeside(chapter, titles.title, figures.number);
  const known = entryByChapter.get(chapter);
  if (
    known &&
    known.title === title &&
    known.number === figures.number &&
    known.size === figures.size &&
    known.listed === state.listed &&
    known.readable === state.readable &&
    known.current === state.current &&
    known.processing === state.processing
  ) {
    return known;
  }
  const entry: RailEntry = { section: chapter, number: figures.number, title, size: figures.size, ...state };
  entryByChapter.set(chapter, entry);
  return entry;
}

function readableText(readable: readonly boolean[], labels: readonly string[]): string | undefined {
  const sections = readable.filter((entry, position) => entry && isSectionLabel(labels[position])).length;
  const chapters = readable.filter(Boolean).length - sections;
  if (sections === 0) return chapters > 0 ? `已有 ${chapters} 章可閱讀` : undefined;
  return chapters > 0 ? `已有 ${chapters} 章、${sections} 節可閱讀` : `已有 ${sections} 節可閱讀`;
}

export function deskView(inputs: DeskInputs): DeskView {
  const { pages, pageIndex, outlineTitles, target } = inputs;
  const { chapters, labels, chapterCount } = bookChapters(inputs.sections);
  const current = chapterOfTarget(chapters, target, pageIndex) ?? chapterAtPage(chapters, pageIndex);
  const currentPosition = current ? chapters.indexOf(current) : -1;
  const label = currentPosition >= 0 ? labels[currentPosition] : '';
  const readyPages = readyResponses(pages);
  const processing = pages.some((page) => page.status === 'queued' || page.status === 'running');
  const hasPassages = pages.some((page) => !!page.response && page.response.sections.length > 0);
  const failed = failurePage(pages, pageIndex);
  const unavailableCount = failedPages(pages).length;

  const readable = chapters.map((chapter) => isReadableChapter(chapter, inputs.translatedChapterIds, target, pages));
  const query = normalisedQuery(inputs.query);
  const railEntries = chapters.map((chapter, position) => {
    const titles = chapterTitles(chapter, displayTitleOf(chapter, outlineTitles), labels[position]);
    const isCurrent = chapter === current;
    return railEntry(chapter, position, labels[position], titles, inputs.bookMap?.map, {
      listed: query === '' || titles.searchText.includes(query),
      readable: readable[position],
      current: isCurrent,
      processing: isCurrent && processing,
    });
  });

  const headings = current ? chapterHeadings(current.sectionId, inputs.savedChapters, readyPages) : [];
  const displayTitle = current ? displayTitleOf(current, outlineTitles) : '';
  const title = current ? chapterTitleOf(displayTitle, label, current.pageStart, headings) : `第 ${pageIndex + 1} 頁`;
  const currentBilingual = current ? bilingualTitle(displayTitle, label) : undefined;
  const secondary = currentBilingual?.secondary && currentBilingual.secondary !== title ? currentBilingual.secondary : undefined;

  // Only the chapter's own sections are numbered: the parts of a section (the entries a level
  // further down, or everything under an entry that is itself a section, "1.1") are not numbered
  // again as sections of their own.
  const inSection = isSectionLabel(label);
  const below = subsectionsOf(current, inputs.sections);
  const sectionDepth = Math.min(...below.map((section) => section.depth));
  const own = inSection ? [] : numberSections(below.filter((section) => section.depth === sectionDepth));
  // Where the sections carry their numbers ("1.2 …"), an entry without one (key terms, a summary)
  // is the chapter's end matter, not a section that follows them.
  const byPrint = own.some((entry) => entry.printed);
  const ownSections = new Map(own.map((entry) => [entry.section, byPrint && !entry.printed ? { section: entry.section, printed: false } : entry]));
  const numbered = below.map((section) => ownSections.get(section) ?? { section, printed: false });
  const matched = matchSectionHeadings(numbered, headings, current && !inSection ? parseChapterNumber(current.title) : undefined);
  const subsections = numbered.map((entry) => ({
    section: entry.section,
    title: sectionTitleOf(entry, displayTitleOf(entry.section, outlineTitles), matched),
  }));

  // The button names the next entry by the rail's own numbering: a section as a section.
  const next = currentPosition >= 0 ? chapters[currentPosition + 1] : undefined;
  const nextWords = next ? nextEntryWords(labels[currentPosition + 1]) : undefined;
  const nextTitle = next && nextWords ? `${nextWords.lead}${bilingualTitle(displayTitleOf(next, outlineTitles), nextWords.fallback).primary}` : undefined;

  const mapStats = current ? inputs.bookMap?.map?.sections.find((entry) => entry.sectionId === current.sectionId) : undefined;
  const chapterPageCount = mapStats
    ? mapStats.pageEnd - mapStats.pageStart + 1
    : current
      ? current.pageEnd - current.pageStart + 1
      : undefined;
  const counted = chapterPageProgress({ autoNotes: inputs.autoNotes, done: inputs.done, queuedPageCount: inputs.total, chapterPageCount });
  const progress = counted
    ? {
        ...chapterProgressCount({ ...counted, unavailableCount, processing }),
        label: chapterProgressLabel({ autoNotes: inputs.autoNotes, ...counted, unavailableCount, processing }),
      }
    : undefined;

  const waitingForFirstPassage = inputs.autoNotes && !inputs.translationNeedsSignIn && !hasPassages && !failed && processing;
  let primary: PrimaryCase = { kind: 'none' };
  if (waitingForFirstPassage) primary = { kind: 'waiting' };
  else if (inputs.autoNotes && inputs.translationNeedsSignIn && !hasPassages) primary = { kind: 'sign-in' };
  else if (inputs.autoNotes && failed) {
    const failure = describeTranslationFailure(failed);
    primary = {
      kind: 'failure',
      page: failed,
      failure,
      title: hasPassages ? `第 ${failed.pageIndex + 1} 頁翻譯未完成` : failure.title,
      canRetry: failure.action === 'retry' && !inputs.exhausted,
    };
  } else if (!inputs.autoNotes) primary = { kind: 'start' };

  const kicker = current ? label || '本章' : `第 ${pageIndex + 1} 頁`;
  const headingTitle = current && label !== '' ? titleBesideNumber(title, railEntries[currentPosition].number) : title;
  return {
    chapters,
    labels,
    chapterCount,
    railHeader: railHeaderCount(chapterCount, inputs.pageCount),
    readableCount: readable.filter(Boolean).length,
    readableText: readableText(readable, labels),
    railEntries,
    current,
    currentPosition,
    next,
    nextTitle,
    kicker: kicker === headingTitle ? undefined : kicker,
    title,
    headingTitle,
    secondary,
    currentTitle: currentBilingual,
    subsections,
    readyPages,
    processing,
    hasPassages,
    waitingForFirstPassage,
    progress,
    primary,
    chapterEnd: isChapterEndReached(inputs.autoNotes, current, target, pages),
  };
}
