// Study material of a chapter: read from the store under its version, or asked of the service once
// and stored. Without the service's contract (offline) the newest stored study of the same content
// and language is served.
import { type AgentApiClient, createAgentClient } from '../../api';
import { loadStoredSettings, type ReaderSettings } from '../../app';
import {
  compareNewestFirst,
  currentReaderStore,
  randomId,
  type ChapterStudy,
  type ReaderStore,
  type StudyResponse,
  type TargetLanguage,
} from '../../store';
import { filterPlausibleGlossaryTerms, glossaryForRequest, selectGlossaryTerms } from '../../translation';
import {
  chapterContentVersion,
  chapterStudyVersion,
  isStudyVersionOfContent,
  selectStudySections,
  type ChosenStudySection,
  type StudyChapterContent,
} from './studySections';

export type ChapterStudyStore = Pick<
  ReaderStore,
  'getChapterStudy' | 'listChapterStudies' | 'putChapterStudy' | 'getGlossary'
>;

export interface ChapterStudyOptions {
  /** The store to use; null for none; left out, the current account's store. */
  store?: ChapterStudyStore | null;
  signal?: AbortSignal;
  /** The service client; a fresh one for the running program by default. */
  client?: Pick<AgentApiClient, 'contract' | 'runStudy'>;
  /** The reader's settings; the stored ones by default. */
  settings?: Pick<ReaderSettings, 'targetLanguage' | 'academicDomain'>;
  now?: () => Date;
}

/** Material whose question or card points past the chapter's sections. */
export class StudySectionError extends Error {
  override readonly name = 'StudySectionError';
  readonly code = 'study-section-unavailable';

  constructor(index: number) {
    super(`Study response references unavailable section ${index}.`);
  }
}

function cancelled(): DOMException {
  return new DOMException('Study run was cancelled', 'AbortError');
}

function throwIfCancelled(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw cancelled();
}

async function storeOf(options: ChapterStudyOptions): Promise<ChapterStudyStore | undefined> {
  if (options.store === null) return undefined;
  return options.store ?? (await currentReaderStore());
}

/** Every question's and card's section index mapped through `map`; an index it does not know fails. */
function mapSectionIndexes(response: StudyResponse, map: (index: number) => number | undefined): StudyResponse {
  const mapped = <T extends { sectionIndex: number }>(item: T): T => {
    const sectionIndex = map(item.sectionIndex);
    if (sectionIndex === undefined) throw new StudySectionError(item.sectionIndex);
    return { ...item, sectionIndex };
  };
  return { ...response, quiz: response.quiz.map(mapped), flashcards: response.flashcards.map(mapped) };
}

/** Stored material, checked against the chapter it is shown for. */
function checkedStored(response: StudyResponse, sectionCount: number): StudyResponse {
  return mapSectionIndexes(response, (index) => (Number.isInteger(index) && index >= 0 && index < sectionCount ? index : undefined));
}

interface StudyContext {
  store: ChapterStudyStore | undefined;
  client: Pick<AgentApiClient, 'contract' | 'runStudy'>;
  settings: Pick<ReaderSettings, 'targetLanguage' | 'academicDomain'>;
  targetLanguage: TargetLanguage;
  /** The version to store under; none without the service's contract. */
  studyVersion: string | undefined;
  contentVersion: string;
}

async function studyContext(chapter: StudyChapterContent, options: ChapterStudyOptions): Promise<StudyContext> {
  const store = await storeOf(options);
  throwIfCancelled(options.signal);
  const client = options.client ?? (await createAgentClient());
  const settings = options.settings ?? loadStoredSettings();
  const contract = await client.contract();
  throwIfCancelled(options.signal);
  const contentVersion = chapterContentVersion(chapter);
  return {
    store,
    client,
    settings,
    targetLanguage: settings.targetLanguage ?? 'zh-TW',
    studyVersion: contract ? chapterStudyVersion(contract.promptVersion, contentVersion) : undefined,
    contentVersion,
  };
}

/** The newest stored study of this content and language, whatever prompt version made it. */
function newestOfContent(studies: ChapterStudy[], context: StudyContext): ChapterStudy | undefined {
  return studies
    .filter(
      (study) =>
        study.targetLanguage === context.targetLanguage && isStudyVersionOfContent(study.promptVersion, context.contentVersion),
    )
    .sort((a, b) => compareNewestFirst(a.updatedAt, b.updatedAt))[0];
}

async function storedStudy(
  chapter: StudyChapterContent,
  context: StudyContext,
  signal: AbortSignal | undefined,
): Promise<StudyResponse | undefined> {
  const { store } = context;
  if (!store) return undefined;
  const stored = context.studyVersion
    ? await store.getChapterStudy(chapter.documentId, chapter.chapterId, context.studyVersion, context.targetLanguage)
    : newestOfContent(await store.listChapterStudies(chapter.documentId, chapter.chapterId), context);
  throwIfCancelled(signal);
  return stored ? checkedStored(stored.response, chapter.sections.length) : undefined;
}

/** The stored material of the chapter, or nothing. */
export async function readCachedChapterStudy(
  chapter: StudyChapterContent,
  options: ChapterStudyOptions = {},
): Promise<StudyResponse | undefined> {
  if (selectStudySections(chapter).length === 0) return undefined;
  const context = await studyContext(chapter, options);
  return storedStudy(chapter, context, options.signal);
}

async function requestGlossary(
  store: ChapterStudyStore | undefined,
  documentId: string,
  chosen: ChosenStudySection[],
  signal: AbortSignal | undefined,
): Promise<Record<string, string> | undefined> {
  if (!store) return undefined;
  const record = await store.getGlossary(documentId);
  throwIfCancelled(signal);
  if (!record) return undefined;
  const passages = chosen.map(({ section }) => ({ text: `${section.heading ?? ''}\n${section.body}` }));
  return glossaryForRequest(selectGlossaryTerms(filterPlausibleGlossaryTerms(record.terms), passages));
}

/** The material of the chapter from the store or, asked once, from the service; nothing without passages. */
export async function generateChapterStudy(
  chapter: StudyChapterContent,
  options: ChapterStudyOptions = {},
): Promise<StudyResponse | undefined> {
  const { signal } = options;
  const chosen = selectStudySections(chapter);
  if (chosen.length === 0) return undefined;
  const context = await studyContext(chapter, options);
  const stored = await storedStudy(chapter, context, signal);
  if (stored) return stored;
  const glossary = await requestGlossary(context.store, chapter.documentId, chosen, signal);
  const taskId = randomId();
  let result;
  try {
    result = await context.client.runStudy(
      {
        taskId,
        mode: 'study',
        scope: {
          kind: 'chapter',
          documentId: chapter.documentId,
          label: chapter.title,
          pageStart: chapter.pageStart,
          pageEnd: chapter.pageEnd,
          sectionId: chapter.chapterId,
          anchorIds: [],
        },
        sections: chosen.map(({ section }) => section),
        ...(glossary ? { glossary } : {}),
        domain: context.settings.academicDomain,
        targetLanguage: context.targetLanguage,
      },
      { signal },
    );
  } catch (error) {
    throwIfCancelled(signal);
    throw error;
  }
  throwIfCancelled(signal);
  const response = mapSectionIndexes(result.response, (index) => chosen[index]?.chapterIndex);
  if (context.store && context.studyVersion) {
    await context.store.putChapterStudy({
      documentId: chapter.documentId,
      chapterId: chapter.chapterId,
      promptVersion: context.studyVersion,
      targetLanguage: context.targetLanguage,
      response,
      provider: result.provider,
      model: result.model,
      updatedAt: (options.now?.() ?? new Date()).toISOString(),
    });
  }
  return response;
}
