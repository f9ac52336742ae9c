// The progress of the open quiz: loaded once per key before any answer is taken (so an answer
// given early never replaces the stored progress; a read that failed is retried, never taken for
// none), and saved at every change behind the previous save of the same key.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ChapterQuizProgress, StudyQuizQuestion } from '../../store';
import { newQuizProgress, parseQuizProgress } from './quizProgress';
import { queueQuizProgressSave, settledQuizProgressSaves } from './quizProgressSaves';

export interface QuizProgressStorage {
  load(key: string): Promise<unknown>;
  save(key: string, progress: ChapterQuizProgress): Promise<unknown> | unknown;
}

export interface QuizProgressState {
  progress: ChapterQuizProgress;
  /** False until the stored progress of the key has been read; changes wait for it. */
  loaded: boolean;
  /** The stored progress could not be read: nothing is taken until a retry reads it. */
  failed: boolean;
  /** Reads the stored progress again after a failed read. */
  retry(): void;
  update(step: (current: ChapterQuizProgress) => ChapterQuizProgress): void;
}

const withKey = (keys: ReadonlySet<string>, key: string) => new Set(keys).add(key);
const withoutKey = (keys: ReadonlySet<string>, key: string) => {
  const next = new Set(keys);
  next.delete(key);
  return next;
};

export function useQuizProgress(key: string, questions: readonly StudyQuizQuestion[], storage: QuizProgressStorage): QuizProgressState {
  const [shown, setShown] = useState(() => newQuizProgress(key));
  const [loadedKeys, setLoadedKeys] = useState<ReadonlySet<string>>(() => new Set());
  const [failedKeys, setFailedKeys] = useState<ReadonlySet<string>>(() => new Set());
  const asked = useRef(new Set<string>());
  const reading = useRef(new Set<string>());
  const loadedRef = useRef(loadedKeys);
  loadedRef.current = loadedKeys;
  const storageRef = useRef(storage);
  storageRef.current = storage;
  const questionsRef = useRef(questions);
  questionsRef.current = questions;
  const keyRef = useRef(key);
  keyRef.current = key;

  /**
   * Reads the stored progress of a key, behind the saves still queued for it, so a quiz reopened at
   * once sees its last step. A failed read is not taken for "no progress": the key stays unloaded,
   * so no answer can overwrite what is stored, until a retry reads it.
   */
  const read = useCallback((readKey: string) => {
    if (reading.current.has(readKey)) return;
    reading.current.add(readKey);
    setFailedKeys((current) => withoutKey(current, readKey));
    settledQuizProgressSaves(readKey)
      .then(() => storageRef.current.load(readKey))
      .then(
        (value) => {
          // A progress of a set no longer shown is not applied.
          if (keyRef.current === readKey) {
            const parsed = parseQuizProgress(value, readKey, questionsRef.current);
            if (parsed) setShown(parsed);
          }
          setLoadedKeys((current) => withKey(current, readKey));
        },
        () => setFailedKeys((current) => withKey(current, readKey)),
      )
      .finally(() => reading.current.delete(readKey));
  }, []);

  useEffect(() => {
    if (asked.current.has(key)) return;
    asked.current.add(key);
    read(key);
  }, [key, read]);

  const retry = useCallback(() => {
    const current = keyRef.current;
    if (!loadedRef.current.has(current)) read(current);
  }, [read]);

  // A new question set starts from a fresh progress.
  const progress = shown.questionSetKey === key ? shown : newQuizProgress(key);
  const latest = useRef(progress);
  latest.current = progress;

  /** Applies a step to the newest progress (not the one of an older render), shows it and saves it. */
  const update = useCallback((step: (current: ChapterQuizProgress) => ChapterQuizProgress) => {
    if (!loadedRef.current.has(latest.current.questionSetKey)) return;
    const next = step(latest.current);
    if (next === latest.current) return;
    latest.current = next;
    setShown(next);
    void queueQuizProgressSave(next.questionSetKey, next, (saveKey, saved) => storageRef.current.save(saveKey, saved));
  }, []);

  const loaded = loadedKeys.has(key);
  return { progress, loaded, failed: !loaded && failedKeys.has(key), retry, update };
}
