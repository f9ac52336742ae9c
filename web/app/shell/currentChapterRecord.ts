// The record of the chapter the reader is in, for the flashcards and the chapter study: its ready
// pages' sections, with the provider and model that the service reported for them. A render that
// changes nothing gives the same record, so its times are stamped only when its content changes.
import type { DocumentSection, TranslatedChapter } from '../../store';
import type { ChapterPageState } from '../../translation';
import { translatedSectionsOfPage, unknownServiceName } from '../../translation';

export type ChapterContent = Omit<TranslatedChapter, 'modelId' | 'provider' | 'verificationStatus' | 'createdAt' | 'updatedAt' | 'glossaryVersion'>;

export interface ServiceNames {
  provider: string;
  model: string;
}

export function chapterContent(documentId: string, chapter: DocumentSection, pages: readonly ChapterPageState[]): ChapterContent {
  return {
    chapterId: chapter.sectionId,
    documentId,
    title: chapter.title,
    pageStart: chapter.pageStart,
    pageEnd: chapter.pageEnd,
    sections: pages.flatMap((page) => {
      const response = page.status === 'ready' ? page.response : undefined;
      if (!response) return [];
      // The record quotes each section's first passage, else its heading.
      return translatedSectionsOfPage(page.pageIndex, response).map((section, index) => ({
        ...section,
        originalText: response.sections[index]!.evidence[0]?.excerpt.trim() || response.sections[index]!.heading,
      }));
    }),
  };
}

/** Gives the same record while the content and the service names stay the same. */
export class ChapterRecordMemo {
  private key: string | undefined;
  private record: TranslatedChapter | undefined;

  take(content: ChapterContent | undefined, service: ServiceNames | undefined, now: () => string = () => new Date().toISOString()): TranslatedChapter | undefined {
    if (!content) {
      this.key = undefined;
      this.record = undefined;
      return undefined;
    }
    const names = service ?? { provider: unknownServiceName, model: unknownServiceName };
    const key = JSON.stringify([content, names.provider, names.model]);
    if (key === this.key && this.record) return this.record;
    const at = now();
    this.key = key;
    this.record = {
      ...content,
      modelId: names.model,
      provider: names.provider,
      verificationStatus: 'verified',
      createdAt: at,
      updatedAt: at,
    };
    return this.record;
  }
}
