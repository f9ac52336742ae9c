// The whole-book overview: the book summarised segment by segment, each summary checked against
// its source, the profile saved after every segment so a stopped run resumes where it stopped and
// no page is sent twice.
import { createAgentClient } from '../../api';
import {
  defaultTargetLanguage,
  type AcademicDomain,
  type BookProfile,
  type ContentBlock,
  type DocumentSection,
  type OverviewChapter,
  type ReaderStore,
  type TargetLanguage,
} from '../../store';
import { BookOverviewError, overviewMessages, throwIfOverviewCancelled } from './overviewErrors';
import { combineOverviewParts, savedBookProfile, startingBookProfile } from './overviewProfile';
import { isOverviewText, overviewBatches, overviewSegmentsOf, type OverviewSegment } from './overviewSegments';
import { summarizeOverviewBatch, type OverviewClient } from './summarizeOverviewBatch';
import { verifyOverviewEvidence } from './verifyOverviewEvidence';

export const maxOverviewPages = 2_000;

export type OverviewStore = Pick<ReaderStore, 'getResult' | 'putResult' | 'putBookProfile'>;

export interface GenerateBookOverviewOptions {
  documentId: string;
  documentHash: string;
  title: string;
  pageCount: number;
  targetLanguage?: TargetLanguage;
  domain: AcademicDomain;
  /** The stored profile, or nothing. */
  previous?: BookProfile | null;
  store: OverviewStore;
  signal?: AbortSignal;
  /** The chapter-level sections; none means segments of 12 pages. */
  sections: readonly DocumentSection[];
  readPage(pageIndex: number): Promise<readonly ContentBlock[]>;
  /** Asks for a page's text before its turn: the next page of the segment, while a page is read. */
  readAhead?(pageIndex: number): void;
  /** Called with a copy of the profile after every stored segment. */
  onProgress?(profile: BookProfile): void;
  makeClient?: () => Promise<OverviewClient>;
  /** False when nobody is signed in: a batch the allowance cannot be checked for then asks for sign-in. */
  signedIn?: boolean;
}

/**
 * Lets the page paint and take input between pages of a long run. A message turn, unlike a zero
 * time-out, is not held back to 4 ms once time-outs nest.
 */
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

interface SegmentText {
  blocks: ContentBlock[];
  unreadable: number[];
}

async function readSegment(segment: OverviewSegment, options: GenerateBookOverviewOptions): Promise<SegmentText> {
  const { signal, documentId } = options;
  const blocks: ContentBlock[] = [];
  const unreadable: number[] = [];
  for (let page = segment.first; page <= segment.last; page += 1) {
    const reading = options.readPage(page);
    if (page < segment.last && !signal?.aborted) options.readAhead?.(page + 1);
    const pageBlocks = await reading;
    throwIfOverviewCancelled(signal);
    if (pageBlocks.some((block) => block.documentId !== documentId || block.pageIndex !== page)) {
      throw new BookOverviewError('overview-foreign-source', overviewMessages.foreignSource);
    }
    const kept = pageBlocks.filter(isOverviewText);
    if (kept.length === 0) unreadable.push(page);
    blocks.push(...kept);
    if (page % 2 === 1) {
      await yieldToPage();
      throwIfOverviewCancelled(signal);
    }
  }
  return { blocks, unreadable };
}

export async function generateBookOverview(options: GenerateBookOverviewOptions): Promise<BookProfile> {
  const { pageCount, signal, store } = options;
  if (!Number.isInteger(pageCount) || pageCount < 1 || pageCount > maxOverviewPages) {
    throw new BookOverviewError('overview-page-count', overviewMessages.pageCount);
  }
  throwIfOverviewCancelled(signal);
  const book = {
    documentId: options.documentId,
    documentHash: options.documentHash,
    title: options.title,
    pageCount,
    targetLanguage: defaultTargetLanguage(options.targetLanguage),
  };
  const segments = overviewSegmentsOf(options.sections, pageCount);
  // The run's own state; what it saves and reports are copies made from it.
  const base = startingBookProfile(options.previous, book, options.sections.length > 0, new Date().toISOString());
  let profile = base;
  let chapters: OverviewChapter[] = base.chapters;
  const processed = new Set(base.coverage?.processedPages);
  const unreadable = new Set(base.coverage?.unreadablePages);
  const client = await (options.makeClient ?? createAgentClient)();
  throwIfOverviewCancelled(signal);
  const context = {
    documentId: book.documentId,
    targetLanguage: book.targetLanguage,
    domain: options.domain,
    client,
    store,
    signal,
    signedIn: options.signedIn ?? true,
  };

  // The store validates the profile before it writes it and gives back its own parsed copy.
  const save = async () => {
    profile = await store.putBookProfile(savedBookProfile(base, chapters, processed, unreadable, new Date().toISOString()));
    throwIfOverviewCancelled(signal);
    options.onProgress?.(profile);
  };

  for (const segment of segments) {
    let done = true;
    for (let page = segment.first; done && page <= segment.last; page += 1) done = processed.has(page);
    if (done) continue;

    const text = await readSegment(segment, options);
    const parts: OverviewChapter[] = [];
    for (const batch of overviewBatches(text.blocks)) {
      let first = batch[0].pageIndex;
      let last = first;
      for (const block of batch) {
        first = Math.min(first, block.pageIndex);
        last = Math.max(last, block.pageIndex);
      }
      const response = await summarizeOverviewBatch(batch, first, last, context);
      throwIfOverviewCancelled(signal);
      parts.push(verifyOverviewEvidence(response, batch, segment.id, first, last));
    }

    chapters = chapters.filter((chapter) => chapter.sectionId !== segment.id);
    if (parts.length > 0) chapters.push(combineOverviewParts(segment, parts));
    const withoutText = new Set(text.unreadable);
    for (let page = segment.first; page <= segment.last; page += 1) {
      processed.add(page);
      if (withoutText.has(page)) unreadable.add(page);
      else unreadable.delete(page);
    }
    await save();
  }

  // Pages outside every chapter (front and back matter) have nothing of their own to summarise:
  // once every segment is done they count as processed, never as unreadable.
  if (processed.size < pageCount) {
    for (let page = 0; page < pageCount; page += 1) processed.add(page);
    await save();
  }
  return profile;
}
