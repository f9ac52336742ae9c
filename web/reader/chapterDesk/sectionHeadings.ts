// Chinese headings for the current chapter and its sections, taken from the translated pages:
// the chapter's title from its first page, and each section matched to the heading that carries
// its number (or, without a chapter number, the first unnumbered heading on its first page).
import { chapterKeyOfTarget, type DocumentSection, type LearningResponse, type TranslatedChapter } from '../../store';
import { bilingualTitle, type BilingualTitle } from '../../translation';

export interface PageHeading {
  pageIndex: number;
  heading: string;
}

const han = /\p{Script=Han}/u;
const cjkIdeograph = /[\u3400-\u9fff]/u;
const sectionNumber = /^\s*(\d{1,2}(?:\.\d{1,2})+)(?!\d)[.、:：]?\s*(?=\S)/u;
const onlyDigitsAndPoints = /^[\d.]+$/u;

/** The dotted number a heading opens with ("3.2 腎元" → "3.2"), or nothing. */
export function sectionNumberOf(text: string): string | undefined {
  return sectionNumber.exec(text)?.[1];
}

/** A heading worth showing as a Chinese title: it holds a Han character and is not just a number. */
export function isChineseHeading(text: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && han.test(trimmed) && !onlyDigitsAndPoints.test(trimmed);
}

/**
 * The chapter's headings in page order: those of its stored chapter records, with every ready run
 * page's own headings in place of the stored ones of that page.
 */
export function chapterHeadings(
  chapterId: string,
  savedChapters: readonly TranslatedChapter[],
  readyPages: ReadonlyMap<number, LearningResponse>,
): PageHeading[] {
  const stored = savedChapters
    .filter((record) => chapterKeyOfTarget(record.chapterId) === chapterId)
    .flatMap((record) =>
      record.sections.flatMap((section) =>
        section.pageIndex !== undefined && section.heading && !readyPages.has(section.pageIndex)
          ? [{ pageIndex: section.pageIndex, heading: section.heading }]
          : [],
      ),
    );
  const fresh = [...readyPages].flatMap(([pageIndex, response]) => response.sections.map((section) => ({ pageIndex, heading: section.heading })));
  return [...stored, ...fresh].sort((a, b) => a.pageIndex - b.pageIndex);
}

/** The first Chinese heading of the chapter's first page, unless it carries a section number. */
export function chapterHeadingFromPages(headings: readonly PageHeading[], firstPage: number): string | undefined {
  const first = headings.find((entry) => entry.pageIndex === firstPage && isChineseHeading(entry.heading));
  if (!first || sectionNumberOf(first.heading) !== undefined) return undefined;
  return first.heading.trim();
}

const onlyChapterLabel = /^\s*(?:第\s*[0-9一二三四五六七八九十百]+(?:\.\d+)*\s*[章節篇]|chapter\s*\d+)\s*$/iu;
const notATitle = /^(?:第\s*[0-9一二三四五六七八九十百]+\s*章|圖|表|章節大綱|導論|摘要|重點)/u;

/** The chapter's title for the heading row and the flow. */
export function chapterTitleOf(
  displayTitle: string,
  label: string,
  firstPage: number,
  headings: readonly PageHeading[],
): string {
  const fromPages = chapterHeadingFromPages(headings, firstPage);
  const { primary, secondary } = bilingualTitle(displayTitle, label);
  const fallback = primary === label && secondary ? secondary : primary;
  let title = fromPages && !onlyChapterLabel.test(fromPages) ? fromPages : fallback;
  if (!cjkIdeograph.test(title)) {
    const chinese = headings.find((entry) => cjkIdeograph.test(entry.heading) && !notATitle.test(entry.heading.trim()));
    if (chinese) title = chinese.heading.trim();
  }
  return title;
}

export interface NumberedSection {
  section: DocumentSection;
  /** The section's ordinal among the chapter's English sections, when counted. */
  ordinal?: number;
  /** Whether the ordinal is printed in the title ("3.2 Filtration"). */
  printed: boolean;
}

const placeholder = '\u0000';
const printedOrdinal = /^\d{1,2}\.(\d{1,3})(?!\d)/u;

/** Ordinals of the sections whose titles are English and not in the built-in dictionary. */
export function numberSections(subsections: readonly DocumentSection[]): NumberedSection[] {
  let previous = 0;
  return subsections.map((section) => {
    if (bilingualTitle(section.title, placeholder).primary !== placeholder) return { section, printed: false };
    const printed = printedOrdinal.exec(section.title.trim());
    previous = printed ? Number(printed[1]) : previous + 1;
    return { section, ordinal: previous, printed: !!printed };
  });
}

/** Section id → the Chinese heading of the translated pages that names it. */
export function matchSectionHeadings(
  numbered: readonly NumberedSection[],
  headings: readonly PageHeading[],
  chapterNumber: number | undefined,
): Map<string, string> {
  const matched = new Map<string, string>();
  const used = new Set<string>();
  // Matched by number, a section that prints its number goes first, so that a counted ordinal of
  // another section does not take its heading. Matched by place alone, the sections take their
  // pages' headings in reading order, as the rail lists them.
  const order =
    chapterNumber === undefined ? numbered : [...numbered.filter((entry) => entry.printed), ...numbered.filter((entry) => !entry.printed)];
  for (const { section, ordinal } of order) {
    const candidates = headings.filter(
      (entry) => entry.pageIndex >= section.pageStart && entry.pageIndex <= section.pageEnd && isChineseHeading(entry.heading),
    );
    let found: PageHeading | undefined;
    if (chapterNumber === undefined) {
      found = candidates.find(
        (entry) => entry.pageIndex === section.pageStart && sectionNumberOf(entry.heading) === undefined && !used.has(entry.heading.trim()),
      );
    } else if (ordinal !== undefined) {
      found = candidates.find((entry) => sectionNumberOf(entry.heading) === `${chapterNumber}.${ordinal}`);
    }
    const heading = found?.heading.trim();
    if (heading && !used.has(heading)) {
      used.add(heading);
      matched.set(section.sectionId, heading);
    }
  }
  return matched;
}

/** A section's title: its matched heading alone, else its title with "第 n 節" standing in for English. */
export function sectionTitleOf(entry: NumberedSection, displayTitle: string, matched: ReadonlyMap<string, string>): BilingualTitle {
  const heading = matched.get(entry.section.sectionId);
  if (heading) return { primary: heading };
  return bilingualTitle(displayTitle, entry.ordinal !== undefined ? `第 ${entry.ordinal} 節` : '');
}
