import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAgentApiClient, type AgentApiClient } from '../../api/testing/agentFixtures';
import { ReaderStore, type TargetLanguage } from '../../store';
import { createTranslationStandIn, faults, type TranslationStandIn } from '../../../tools/stand-in/translationStandIn';
import { studyDocumentId, studyResponse, translatedChapter, type SectionText } from '../testing/studyFixtures';
import { generateChapterStudy, readCachedChapterStudy, type ChapterStudyOptions } from './chapterStudyRun';

let store: ReaderStore;
let standIn: TranslationStandIn;
let client: AgentApiClient;

beforeEach(async () => {
  vi.stubGlobal('IDBKeyRange', IDBKeyRange);
  store = await ReaderStore.open(new IDBFactory());
  standIn = createTranslationStandIn();
  client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'reader', fetcher: standIn.fetch });
});
afterEach(() => {
  store.close();
  vi.unstubAllGlobals();
});

const settings = (targetLanguage: TargetLanguage = 'zh-TW') => ({ targetLanguage, academicDomain: 'general' as const });
const options = (overrides: Partial<ChapterStudyOptions> = {}): ChapterStudyOptions => ({ store, client, settings: settings(), ...overrides });
const studyRequests = () => standIn.requests.filter((request) => request.endpoint === 'study');
const sentSections = () => (studyRequests().at(-1)?.body as { sections: unknown[] }).sections;
const short = (n: number): SectionText[] => Array.from({ length: n }, (_, i) => ({ translatedText: `段落 ${i}` }));
const storedStudies = () => store.listChapterStudies(studyDocumentId, 'chapter-1');

describe('generateChapterStudy against the stand-in', () => {
  it.each([
    ['250 short sections send the first 200', short(250), 200],
    ['1,000 + 1,000 + 119,000 send the first two', [{ translatedText: 'a'.repeat(1_000) }, { translatedText: 'b'.repeat(1_000) }, { translatedText: 'c'.repeat(119_000) }], 2],
  ])('%s', async (_name, sections, sent) => {
    await generateChapterStudy(translatedChapter(sections), options());
    expect(sentSections()).toHaveLength(sent);
  });

  it('asks nothing for a chapter whose only passage is blank', async () => {
    await expect(generateChapterStudy(translatedChapter([{ translatedText: '  ' }]), options())).resolves.toBeUndefined();
    expect(studyRequests()).toHaveLength(0);
  });

  it('maps answer indexes back to the chapter and stores the service provider and model', async () => {
    const chapter = translatedChapter([{ translatedText: ' ' }, { heading: ' 甲 ', translatedText: 'A' }, { translatedText: '' }, { translatedText: 'B' }]);
    const study = await generateChapterStudy(chapter, options());
    expect(sentSections()).toEqual([{ heading: '甲', body: 'A' }, { body: 'B' }]);
    expect(study?.quiz[1].sectionIndex).toBe(3);
    expect(new Set([...study!.quiz, ...study!.flashcards].map((item) => item.sectionIndex))).toEqual(new Set([1, 3]));
    const [stored] = await storedStudies();
    expect(stored).toMatchObject({ provider: 'stand-in', model: 'stand-in-translator', targetLanguage: 'zh-TW', response: study });
    expect(stored.promptVersion).toMatch(/^stand-in-1:content-[0-9a-f]{64}$/);
  });

  it.each([
    ['an index past the sent passages', JSON.stringify({ response: studyResponse({ cards: [0, 1, 2, 5, 0, 0] }), provider: 'p', model: 'm' }), 'Study response references unavailable section 5.'],
    ['an answer failing its schema', JSON.stringify({ response: { ...studyResponse(), quiz: [] }, provider: 'p', model: 'm' }), undefined],
  ])('refuses %s and stores nothing', async (_name, body, message) => {
    standIn.script({ endpoint: 'study' }, faults.raw(body));
    const failure = generateChapterStudy(translatedChapter(short(3)), options());
    await (message ? expect(failure).rejects.toThrow(message) : expect(failure).rejects.toThrow());
    expect(await storedStudies()).toEqual([]);
  });

  it('serves a stored study without a request', async () => {
    const chapter = translatedChapter(short(3));
    const first = await generateChapterStudy(chapter, options());
    expect(await generateChapterStudy(chapter, options())).toEqual(first);
    expect(await readCachedChapterStudy(chapter, options())).toEqual(first);
    expect(studyRequests()).toHaveLength(1);
  });

  it.each([
    ['a changed passage', { chapter: translatedChapter([...short(2), { translatedText: '改過' }]) }],
    ['another target language', { settings: settings('ja') }],
    ['a new prompt version', { contract: 'stand-in-2' }],
  ])('asks again after %s', async (_name, change: { chapter?: ReturnType<typeof translatedChapter>; settings?: ReturnType<typeof settings>; contract?: string }) => {
    await generateChapterStudy(translatedChapter(short(3)), options());
    const changedClient = change.contract
      ? { ...client, contract: async () => ({ promptVersion: change.contract!, model: 'm' }) }
      : client;
    const next = options({ client: changedClient, ...(change.settings ? { settings: change.settings } : {}) });
    const chapter = change.chapter ?? translatedChapter(short(3));
    expect(await readCachedChapterStudy(chapter, next)).toBeUndefined();
    await generateChapterStudy(chapter, next);
    expect(studyRequests()).toHaveLength(2);
  });

  it('serves the newest stored study of the same content and language while /health is unreadable', async () => {
    const chapter = translatedChapter(short(3));
    const stored = await generateChapterStudy(chapter, options());
    standIn.script({ endpoint: 'health' }, faults.status(503));
    const offline = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'reader', fetcher: standIn.fetch });
    expect(await readCachedChapterStudy(chapter, options({ client: offline }))).toEqual(stored);
    expect(await generateChapterStudy(chapter, options({ client: offline }))).toEqual(stored);
    expect(await readCachedChapterStudy(chapter, options({ client: offline, settings: settings('en') }))).toBeUndefined();
    expect(studyRequests()).toHaveLength(1);
  });

  it('refuses stored material whose indexes do not fit the chapter', async () => {
    const chapter = translatedChapter(short(3));
    await generateChapterStudy(chapter, options());
    const [stored] = await storedStudies();
    await store.putChapterStudy({ ...stored, response: studyResponse({ quiz: [0, 1, 7, 0] }) });
    await expect(readCachedChapterStudy(chapter, options())).rejects.toThrow('Study response references unavailable section 7.');
  });

  it('stores nothing when cancelled while the service answers', async () => {
    const hold = standIn.hold({ endpoint: 'study' });
    const controller = new AbortController();
    const run = generateChapterStudy(translatedChapter(short(3)), options({ signal: controller.signal }));
    await hold.reached;
    controller.abort();
    hold.release();
    await expect(run).rejects.toMatchObject({ name: 'AbortError', message: 'Study run was cancelled' });
    expect(await storedStudies()).toEqual([]);
  });

  it('packs the book glossary for the chosen passages', async () => {
    const term = (sourceTerm: string, targetTerm: string) => ({
      termId: crypto.randomUUID(),
      documentId: studyDocumentId,
      sourceTerm,
      targetTerm,
      sourceBlockIds: [],
      createdAt: '2026-01-01T00:00:00Z',
    });
    await store.putGlossary({
      documentId: studyDocumentId,
      terms: [term('Cell Membrane', '細胞膜'), term('kidney', '腎臟'), term('Mitochondria', '粒線體')],
      updatedAt: '2026-01-01T00:00:00Z',
    });
    await generateChapterStudy(translatedChapter([{ translatedText: 'Cell Membrane 的結構' }]), options());
    expect((studyRequests()[0].body as { glossary?: unknown }).glossary).toEqual({ 'Cell Membrane': '細胞膜', Mitochondria: '粒線體' });
  });
});
