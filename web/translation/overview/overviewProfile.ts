// The book profile an overview builds: where it starts, whether a stored one can be resumed, how a
// segment's verified parts combine into one chapter, and the profile saved after each segment.
import {
  bookProfileSchema,
  type BookProfile,
  type OverviewChapter,
  type OverviewCoverage,
  type OverviewSourceReference,
  type TargetLanguage,
} from '../../store';

export const emptySynopsis = '尚未整理內容。';
export const unreadableSynopsis = '目前沒有可讀文字，請查看原始頁面。';
export const maxKeyTopics = 12;

export interface OverviewBook {
  documentId: string;
  documentHash: string;
  title: string;
  pageCount: number;
  targetLanguage: TargetLanguage;
}

/** The stored profile parsed, or nothing when it fails its schema. */
export function parsedBookProfile(profile: unknown): BookProfile | undefined {
  const parsed = bookProfileSchema.safeParse(profile);
  return parsed.success ? parsed.data : undefined;
}

/** Whether a stored overview belongs to this book, its content and target language, and can go on. */
export function isResumableBookProfile(
  profile: BookProfile | null | undefined,
  book: Pick<OverviewBook, 'documentId' | 'documentHash' | 'pageCount' | 'targetLanguage'>,
): boolean {
  const coverage = profile?.coverage;
  return (
    !!profile &&
    !!coverage &&
    coverage.version === 1 &&
    profile.documentId === book.documentId &&
    coverage.documentHash === book.documentHash &&
    coverage.targetLanguage === book.targetLanguage &&
    coverage.totalPages === book.pageCount
  );
}

export function freshBookProfile(book: OverviewBook, now: string): BookProfile {
  return {
    documentId: book.documentId,
    title: book.title,
    authors: [],
    synopsis: emptySynopsis,
    keyTopics: [],
    chapters: [],
    coverage: {
      version: 1,
      documentHash: book.documentHash,
      targetLanguage: book.targetLanguage,
      totalPages: book.pageCount,
      processedPages: [],
      unreadablePages: [],
    },
    createdAt: now,
    updatedAt: now,
  };
}

/**
 * The profile a run starts from: a copy of a resumable stored one, unless chapters are now known
 * and the stored one was made of page segments; else a fresh one.
 */
export function startingBookProfile(
  previous: BookProfile | null | undefined,
  book: OverviewBook,
  hasChapters: boolean,
  now: string,
): BookProfile {
  const stored = parsedBookProfile(previous);
  if (!stored || !isResumableBookProfile(stored, book)) return freshBookProfile(book, now);
  if (hasChapters && stored.chapters.some((chapter) => chapter.sectionId.startsWith('overview:'))) {
    return freshBookProfile(book, now);
  }
  return structuredClone(stored);
}

export function distinctOverviewReferences(references: readonly OverviewSourceReference[]): OverviewSourceReference[] {
  const seen = new Set<string>();
  return references.filter((reference) => {
    const key = JSON.stringify([reference.blockId, reference.excerpt]);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** A segment's parts as one chapter: summaries in order, the distinct points and references. */
export function combineOverviewParts(
  segment: { id: string; title: string; first: number; last: number },
  parts: readonly OverviewChapter[],
): OverviewChapter {
  const references = distinctOverviewReferences(parts.flatMap((part) => part.sourceReferences ?? []));
  const statuses = parts.map((part) => part.verificationStatus);
  const status = statuses.includes('needs-review') ? 'needs-review' : statuses.includes('verified') ? 'verified' : undefined;
  return {
    sectionId: segment.id,
    title: segment.title,
    summary: parts.map((part) => part.summary).join('\n\n'),
    keyPoints: [...new Set(parts.flatMap((part) => part.keyPoints))],
    pageStart: segment.first,
    pageEnd: segment.last,
    ...(references.length > 0 ? { sourceReferences: references } : {}),
    ...(status ? { verificationStatus: status } : {}),
  };
}

const ascending = (pages: Iterable<number>) => [...pages].sort((a, b) => a - b);

/** The profile to save: chapters in page order, synopsis and topics from them, pages ascending. */
export function savedBookProfile(
  profile: BookProfile,
  chapters: readonly OverviewChapter[],
  processed: ReadonlySet<number>,
  unreadable: ReadonlySet<number>,
  now: string,
): BookProfile {
  const sorted = [...chapters].sort(
    (a, b) => a.pageStart - b.pageStart || (a.sectionId < b.sectionId ? -1 : a.sectionId > b.sectionId ? 1 : 0),
  );
  const synopsis =
    sorted.length > 0 ? sorted.map((chapter) => `${chapter.title}：${chapter.summary}`).join('\n\n') : unreadableSynopsis;
  const keyTopics = [...new Set(sorted.flatMap((chapter) => chapter.keyPoints))].slice(0, maxKeyTopics);
  return {
    ...profile,
    synopsis,
    keyTopics,
    chapters: sorted,
    coverage: {
      ...(profile.coverage as OverviewCoverage),
      processedPages: ascending(processed),
      unreadablePages: ascending(unreadable),
    },
    updatedAt: now,
  };
}
