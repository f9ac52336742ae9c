// The built-in Traditional Chinese pages of the sample book: its opening pages answered without
// the translation service, so that a first reader sees the reading view at work at once.
import type { DocumentSection, LearningResponse } from '../../store';
import { SAMPLE_BOOK_CONTENT_HASH } from './sampleBook';
import translations from './sampleBookTranslations.json';

/**
 * One section of a translated page. Its heading is either the translation of a heading the book
 * itself prints (the chapter and section titles, "Chapter Outline", "Learning Objectives", "Link to
 * Learning"), which then opens the body, or a label added for finding one's way in the reading
 * views (本章引言, 可檢驗的假說, …), marked `navigationOnly`. Such a label is never typeset or
 * exported as one of the book's headings.
 */
interface SampleSection {
  blockId: string;
  excerpt: string;
  heading: string;
  navigationOnly?: boolean;
  body: string;
}

/**
 * One translated page: a section per block of the page, in reading order, each citing that block
 * by the id the analysis derives from the committed file and by its English text. The editorial
 * rules the texts follow are in tools/sample-book/TRANSLATION-HOUSE-RULES.md.
 */
interface SamplePage {
  pageIndex: number;
  title: string;
  sections: SampleSection[];
  captionTranslations: { blockId: string; translation: string }[];
  glossaryAdditions: { term: string; rendering: string }[];
}

interface SampleTranslations {
  /** The content hash of the file whose block ids the pages cite. */
  contentHash: string;
  /** The outline's English titles, white space collapsed, and their Chinese titles (without numbers). */
  contentsTitles: Record<string, string>;
  pages: SamplePage[];
}

const data: SampleTranslations = translations;

const summary = '這是 Quillmere 內建試讀章節的繁體中文內容。';
const followUp = '繼續閱讀下一頁，或點選一段查看原文。';

/** "00000000-0000-4000-8000-" and the page number (index + 1) padded to 12 digits. */
export function sampleTaskId(pageIndex: number): string {
  return `00000000-0000-4000-8000-${String(pageIndex + 1).padStart(12, '0')}`;
}

function pageResponse(page: SamplePage): LearningResponse {
  return {
    taskId: sampleTaskId(page.pageIndex),
    mode: 'translate',
    title: page.title,
    summary,
    method: 'faithful-translation',
    sections: page.sections.map(({ blockId, excerpt, heading, navigationOnly, body }) => ({
      heading,
      ...(navigationOnly ? { navigationOnly: true } : {}),
      body,
      evidence: [{ blockId, pageIndex: page.pageIndex, excerpt }],
    })),
    followUp,
    verificationStatus: 'verified',
    verificationIssues: [],
    warnings: [],
    captionTranslations: page.captionTranslations.map(({ blockId, translation }) => ({ blockId, translation })),
    glossaryAdditions: page.glossaryAdditions.map(({ term, rendering }) => ({ term, rendering })),
  };
}

/** Page index → the built-in response of that page of the sample book. */
export const sampleBookTranslations: ReadonlyMap<number, LearningResponse> = new Map(
  data.pages.map((page) => [page.pageIndex, pageResponse(page)]),
);

/**
 * The built-in page responses of a book, by its content hash: the sample book's pages for the
 * sample (and only while they belong to the committed file), nothing for any other book.
 */
export function builtInPageResponses(contentHash: string | undefined): ReadonlyMap<number, LearningResponse> | undefined {
  return contentHash === SAMPLE_BOOK_CONTENT_HASH && data.contentHash === contentHash ? sampleBookTranslations : undefined;
}

const contentsTitles: ReadonlyMap<string, string> = new Map(Object.entries(data.contentsTitles));

/**
 * The Chinese contents titles of the sample book, section id → title, built in like its pages so
 * that its contents never wait for the service; nothing for any other book.
 */
export function builtInContentsTitles(
  contentHash: string | undefined,
  sections: readonly Pick<DocumentSection, 'sectionId' | 'title'>[],
): Record<string, string> | undefined {
  if (builtInPageResponses(contentHash) === undefined) return undefined;
  const titles: Record<string, string> = {};
  for (const section of sections) {
    const title = contentsTitles.get(section.title.replace(/\s+/gu, ' ').trim());
    if (title !== undefined) titles[section.sectionId] = title;
  }
  return titles;
}
