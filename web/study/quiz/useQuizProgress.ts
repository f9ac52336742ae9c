// The progress of the open quiz: loaded once per key before any answer is taken (so an answer
// given early never replaces the stored progress), and saved at every change behind the previous
// save of the same key.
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
  /** False until the stored progress of the key has been read (or failed to be); changes wait for it. */
  loaded: boolean;
  update(step: (current: ChapterQuizProgress) => ChapterQuizProgress): void;
}

export function useQuizProgress(key: string, questions: readonly StudyQuizQuestion[], storage: QuizProgressStorage): QuizProgressState {
  const [shown, setShown] = useState(() => newQuizProgress(key));
  const [loadedKeys, setLoadedKeys] = useState<ReadonlySet<string>>(() => new Set());
  const asked = useRef(new Set<string>());
  const loadedRef = useRef(loadedKeys);
  loadedRef.current = loadedKeys;
  const storageRef = useRef(storage);
  storageRef.current = storage;
  const questionsRef = useRef(questions);
  questionsRef.current = questions;
  const keyRef = useRef(key);
  keyRef.current = key;

  useEffect(() => {
    if (asked.current.has(key)) return;
    asked.current.add(key);
    const settle = (value: unknown) => {
      // A progress of a set no longer shown is not applied.
      if (keyRef.current === key) {
        const parsed = parseQuizProgress(value, key, questionsRef.current);
        if (parsed) setShown(parsed);
      }
      setLoadedKeys((current) => new Set(current).add(key));
    };
    // Read behind the saves still queued for this key, so a quiz reopened at once sees its last step.
    settledQuizProgressSaves(key)
      .then(() => storageRef.current.load(key))
      .then(settle, () => settle(undefined));
  }, [key]);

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

  return { progress, loaded: loadedKeys.has(key), update };
}
