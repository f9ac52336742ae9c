// Quiz progress saves, one chain per quiz key: each waits for the previous save of its key.
import type { ChapterQuizProgress } from '../../store';

const chains = new Map<string, Promise<void>>();

/** Queues the save; a failed save is lost silently and does not stop the chain. */
export function queueQuizProgressSave(
  key: string,
  progress: ChapterQuizProgress,
  save: (key: string, progress: ChapterQuizProgress) => Promise<unknown> | unknown,
): Promise<void> {
  const previous = chains.get(key) ?? Promise.resolve();
  const run = previous.then(async () => {
    try {
      await save(key, progress);
    } catch {
      // A progress that cannot be saved is lost; the quiz goes on.
    }
  });
  chains.set(key, run);
  void run.then(() => {
    if (chains.get(key) === run) chains.delete(key);
  });
  return run;
}

/** Settles once every save queued so far for the key has settled. */
export function settledQuizProgressSaves(key: string): Promise<void> {
  return chains.get(key) ?? Promise.resolve();
}
