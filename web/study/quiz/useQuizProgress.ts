// The progress of the open quiz: loaded once per key, replaced by a stored one unless the reader
// already moved on, and saved at every change behind the previous save of the same key.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ChapterQuizProgress, StudyQuizQuestion } from '../../store';
import { newQuizProgress, parseQuizProgress } from './quizProgress';
import { queueQuizProgressSave, settledQuizProgressSaves } from './quizProgressSaves';

export interface QuizProgressStorage {
  load(key: string): Promise<unknown>;
  save(key: string, progress: ChapterQuizProgress): Promise<unknown> | unknown;
}

export function useQuizProgress(
  key: string,
  questions: readonly StudyQuizQuestion[],
  storage: QuizProgressStorage,
): [ChapterQuizProgress, (step: (current: ChapterQuizProgress) => ChapterQuizProgress) => void] {
  const [shown, setShown] = useState(() => newQuizProgress(key));
  const loaded = useRef(new Set<string>());
  const changedByReader = useRef(new Set<string>());
  const storageRef = useRef(storage);
  storageRef.current = storage;
  const questionsRef = useRef(questions);
  questionsRef.current = questions;
  const keyRef = useRef(key);
  keyRef.current = key;

  useEffect(() => {
    if (loaded.current.has(key)) return;
    loaded.current.add(key);
    // Read behind the saves still queued for this key, so a quiz reopened at once sees its last step.
    settledQuizProgressSaves(key)
      .then(() => storageRef.current.load(key))
      .then(
      (value) => {
        // A progress of a set no longer shown, or one the reader already changed, is not applied.
        if (keyRef.current !== key || changedByReader.current.has(key)) return;
        const parsed = parseQuizProgress(value, key, questionsRef.current);
        if (parsed) setShown(parsed);
      },
      () => undefined,
    );
  }, [key]);

  // A new question set starts from a fresh progress.
  const progress = shown.questionSetKey === key ? shown : newQuizProgress(key);
  const latest = useRef(progress);
  latest.current = progress;

  /** Applies a step to the newest progress (not the one of an older render), shows it and saves it. */
  const update = useCallback((step: (current: ChapterQuizProgress) => ChapterQuizProgress) => {
    const next = step(latest.current);
    if (next === latest.current) return;
    latest.current = next;
    changedByReader.current.add(next.questionSetKey);
    setShown(next);
    void queueQuizProgressSave(next.questionSetKey, next, (saveKey, saved) => storageRef.current.save(saveKey, saved));
  }, []);

  return [progress, update];
}
