// The chapter as the Markdown export takes it: the ready pages' passages in page order, with the
// provider and model the service reported for this chapter's stored translation.
import { chapterKeyOfTarget, compareNewestFirst, type DocumentSection, type LearningResponse, type TranslatedChapter } from '../../store';
import { translatedSectionsOfPage, unknownServiceName } from '../../translation';

/** The provider and model of the chapter's newest stored record that names them. */
function reportedService(chapterId: string, savedChapters: readonly TranslatedChapter[]) {
  const records = savedChapters
    .filter((record) => chapterKeyOfTarget(record.chapterId) === chapterId && record.provider !== unknownServiceName)
    .sort((a, b) => compareNewestFirst(a.updatedAt, b.updatedAt));
  return records[0] ? { provider: records[0].provider, modelId: records[0].modelId } : { provider: unknownServiceName, modelId: unknownServiceName };
}

export function exportChapterOf(
  chapter: Pick<DocumentSection, 'sectionId' | 'title' | 'pageStart' | 'pageEnd'>,
  documentId: string,
  readyPages: ReadonlyMap<number, LearningResponse>,
  savedChapters: readonly TranslatedChapter[],
  now: string,
): TranslatedChapter {
  const pages = [...readyPages].sort(([a], [b]) => a - b);
  return {
    chapterId: chapter.sectionId,
    documentId,
    title: chapter.title,
    pageStart: chapter.pageStart,
    pageEnd: chapter.pageEnd,
    ...reportedService(chapter.sectionId, savedChapters),
    sections: pages.flatMap(([pageIndex, response]) =>
      translatedSectionsOfPage(pageIndex, response).map((section, n) => ({
        ...section,
        // The export quotes the first excerpt only.
        originalText: response.sections[n].evidence[0]?.excerpt.trim() || response.sections[n].heading,
      })),
    ),
    verificationStatus: 'verified',
    createdAt: now,
    updatedAt: now,
  };
}
