// Translated contents titles of a book, kept per book and target language. Titles already stored
// are never sent again; titles of sections found later (headings detected while pages are read)
// are sent once per session and merged into the stored record.
import { createAgentClient, type AgentApiClient } from '../../api';
import { loadStoredSettings, type ReaderSettings } from '../../app';
import {
  currentReaderStore,
  defaultTargetLanguage,
  outlineTitlesRecordSchema,
  type DocumentSection,
  type OutlineTitle,
  type ReaderStore,
  type TargetLanguage,
} from '../../store';
import { throwIfCancelled } from '../pageRun/pageRunErrors';
import { outlineTitlesToTranslate } from './outlineTitlesToTranslate';

/** The structure version the stored titles belong to. */
export const outlineStructureVersion = 10;

export type OutlineTitleMap = Readonly<Record<string, string>>;

export type OutlineTitlesStore = Pick<ReaderStore, 'getOutlineTitles' | 'putOutlineTitles'>;

export interface LoadOutlineTitlesOptions {
  signal?: AbortSignal;
  /** Absent: the current account's store; null: none. */
  store?: OutlineTitlesStore | null;
  makeClient?: () => Promise<Pick<AgentApiClient, 'translateOutlineTitles'>>;
  settings?: Pick<ReaderSettings, 'academicDomain' | 'targetLanguage'>;
}

/** Title lists answered in this session, so a set of sections is sent at most once. */
const answeredRequests = new Set<string>();

/** Forgets which title lists were answered (a new session, and the tests). */
export function forgetAnsweredOutlineRequests(): void {
  answeredRequests.clear();
}

function requestKey(documentId: string, targetLanguage: TargetLanguage, titles: readonly OutlineTitle[]): string {
  return JSON.stringify([documentId, targetLanguage, titles.map((title) => [title.id, title.title])]);
}

async function storedTitles(store: OutlineTitlesStore, documentId: string, targetLanguage: TargetLanguage) {
  try {
    const parsed = outlineTitlesRecordSchema.safeParse(
      await store.getOutlineTitles(documentId, outlineStructureVersion, targetLanguage),
    );
    return parsed.success && parsed.data.documentId === documentId && parsed.data.targetLanguage === targetLanguage
      ? parsed.data.titles
      : {};
  } catch {
    return {};
  }
}

/** The answer's titles for the ids that were sent, blank ones left out. */
function answeredTitles(sent: readonly OutlineTitle[], answer: readonly OutlineTitle[]): Record<string, string> {
  const ids = new Set(sent.map((title) => title.id));
  const kept = new Map<string, string>();
  for (const { id, title } of answer) {
    if (ids.has(id) && title.trim() !== '' && !kept.has(id)) kept.set(id, title.trim());
  }
  // Own entries even for ids such as "__proto__".
  return Object.fromEntries(kept);
}

/**
 * The translated titles of the book's sections (section id → title), empty when unknown. Failures
 * never show: the titles simply stay untranslated. Cancelled through the signal with an "AbortError".
 */
export async function loadOutlineTitles(
  documentId: string,
  sections: readonly DocumentSection[],
  options: LoadOutlineTitlesOptions = {},
): Promise<OutlineTitleMap> {
  const { signal } = options;
  const settings = options.settings ?? loadStoredSettings();
  const targetLanguage = defaultTargetLanguage(settings.targetLanguage);
  const store = options.store === undefined ? await currentReaderStore() : (options.store ?? undefined);
  throwIfCancelled(signal);
  const stored = store ? await storedTitles(store, documentId, targetLanguage) : {};
  throwIfCancelled(signal);

  const missing = outlineTitlesToTranslate(sections.filter((section) => !Object.hasOwn(stored, section.sectionId)));
  if (missing.length === 0) return stored;
  const key = requestKey(documentId, targetLanguage, missing);
  if (answeredRequests.has(key)) return stored;

  const client = await (options.makeClient ?? createAgentClient)();
  throwIfCancelled(signal);
  const answer = await client.translateOutlineTitles(
    { taskId: crypto.randomUUID(), documentId, titles: missing, domain: settings.academicDomain, targetLanguage },
    { signal },
  );
  throwIfCancelled(signal);
  if (!answer) return stored;
  answeredRequests.add(key);
  const added = answeredTitles(missing, answer.titles);
  if (Object.keys(added).length === 0) return stored;

  // Read again just before writing: another view of the book may have stored titles meanwhile.
  const merged = { ...(store ? await storedTitles(store, documentId, targetLanguage) : stored), ...added };
  if (store) {
    try {
      await store.putOutlineTitles({
        documentId,
        structureVersion: outlineStructureVersion,
        targetLanguage,
        titles: merged,
        provider: answer.provider,
        model: answer.model,
        updatedAt: new Date().toISOString(),
      });
    } catch {
      // Unstored titles are still shown; the next session asks for them again.
    }
  }
  return merged;
}
