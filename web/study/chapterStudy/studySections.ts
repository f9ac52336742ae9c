// Which translated passages of a chapter travel with a study request, and the versions that name
// the stored material.
import { learningCacheKey, type StudySection, type TranslatedChapter } from '../../store';

/** The service's limits on one study request. */
export const studyRequestLimits = { maxSections: 200, maxChars: 120_000 } as const;

export interface ChosenStudySection {
  section: StudySection;
  /** The passage's index among the chapter's sections. */
  chapterIndex: number;
}

export type StudyChapterContent = Pick<
  TranslatedChapter,
  'documentId' | 'chapterId' | 'title' | 'pageStart' | 'pageEnd' | 'sections'
>;

/**
 * The passages in chapter order, blank ones skipped, until 200 are chosen or the next would pass
 * 120,000 characters (a large passage ends the choice; later small ones are not tried).
 */
export function selectStudySections(chapter: Pick<TranslatedChapter, 'sections'>): ChosenStudySection[] {
  const chosen: ChosenStudySection[] = [];
  let total = 0;
  for (const [chapterIndex, section] of chapter.sections.entries()) {
    const body = section.translatedText.trim();
    if (body === '') continue;
    const heading = section.heading?.trim() ?? '';
    const size = body.length + heading.length;
    if (total + size > studyRequestLimits.maxChars || chosen.length >= studyRequestLimits.maxSections) break;
    chosen.push({ section: heading === '' ? { body } : { heading, body }, chapterIndex });
    total += size;
  }
  return chosen;
}

/** Changes whenever any passage, heading, page or the chapter's frame changes. */
export function chapterContentVersion(chapter: StudyChapterContent): string {
  const content = {
    documentId: chapter.documentId,
    chapterId: chapter.chapterId,
    title: chapter.title,
    pageStart: chapter.pageStart,
    pageEnd: chapter.pageEnd,
    sections: chapter.sections.map(({ sectionId, heading, translatedText, pageIndex }) => ({
      sectionId,
      heading,
      translatedText,
      pageIndex,
    })),
  };
  return learningCacheKey({
    blocks: [{ text: JSON.stringify(content) }],
    mode: 'study',
    scopeLabel: 'chapter-study-content',
    modelId: 'reader-study-content',
    promptVersion: 'content-v2',
  });
}

const contentMarker = ':content-';

/** The version a study is stored under: the service's prompt version and the content version. */
export function chapterStudyVersion(promptVersion: string, contentVersion: string): string {
  return `${promptVersion}${contentMarker}${contentVersion}`;
}

/** Whether a stored study version belongs to this content version, whatever the prompt version. */
export function isStudyVersionOfContent(studyVersion: string, contentVersion: string): boolean {
  return studyVersion.endsWith(`${contentMarker}${contentVersion}`);
}
