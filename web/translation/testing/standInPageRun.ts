// A page run for the scheduler's tests: one streamed learning request per attempt against the
// stand-in translation service, with a result key derived from the page.
import { learningRequest, createAgentApiClient } from '../../api/testing/agentFixtures';
import { createTranslationStandIn, type TranslationStandIn, type TranslationStandInOptions } from '../../../tools/stand-in/translationStandIn';
import { sha256Hex } from '../../store/testing/testFixtures';
import type { RunPage } from '../chapterRun/chapterTranslationRun';
import { throwIfRequestsStopped } from '../pageRun/pageRunErrors';

export function resultKeyOf(page: number): string {
  return sha256Hex(`page ${page}`);
}

export interface StandInPages {
  standIn: TranslationStandIn;
  runPage: RunPage;
  /** Start times of every attempt, per page, in milliseconds since the fixture was made. */
  attempts: Map<number, number[]>;
  /** Learning requests that the stand-in answered in full, per page. */
  translated(): Map<number, number>;
}

export function standInPages(options: TranslationStandInOptions = {}): StandInPages {
  const standIn = createTranslationStandIn({ monthlyPageAllowance: 1_000, ...options });
  const client = createAgentApiClient({
    baseURL: 'https://agent.test',
    getAccessToken: async () => 'reader-token',
    fetcher: standIn.fetch,
  });
  const started = Date.now();
  const attempts = new Map<number, number[]>();
  const completed = new Map<number, number>();
  const runPage: RunPage = async (page, attempt) => {
    // Nothing is in hand or stored here: a run that stopped asking the service gets no answer.
    throwIfRequestsStopped(attempt.mayRequest);
    attempts.set(page, [...(attempts.get(page) ?? []), Date.now() - started]);
    const result = await client.runLearningStream(learningRequest(2, page), () => attempt.onProgress(), {
      signal: attempt.signal,
    });
    completed.set(page, (completed.get(page) ?? 0) + 1);
    attempt.onResultKey(resultKeyOf(page));
    return result.response;
  };
  return { standIn, runPage, attempts, translated: () => completed };
}
