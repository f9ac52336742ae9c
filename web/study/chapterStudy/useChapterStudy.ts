// The chapter study hook: one session per chapter identity (book, chapter, content, account, store).
import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { TranslatedChapter } from '../../store';
import { generateChapterStudy, readCachedChapterStudy, type ChapterStudyStore } from './chapterStudyRun';
import { ChapterStudySession, idleStudyState, type ChapterStudyState } from './chapterStudySession';
import { chapterContentVersion } from './studySections';

export interface ChapterStudyIdentity {
  accountId: string;
  /** The store to use; null for none; left out, the current account's store. */
  store?: ChapterStudyStore | null;
}

export interface ChapterStudyView extends ChapterStudyState {
  ensure: () => void;
  retry: () => void;
}

const noSession = { getState: () => idleStudyState, subscribe: () => () => undefined, ensure: () => undefined };

export function useChapterStudy(chapter: TranslatedChapter | null | undefined, { accountId, store }: ChapterStudyIdentity): ChapterStudyView {
  const contentVersion = useMemo(() => (chapter ? chapterContentVersion(chapter) : undefined), [chapter]);
  const identity = chapter && contentVersion ? `${chapter.documentId}\u0000${chapter.chapterId}\u0000${contentVersion}\u0000${accountId}` : undefined;
  const [current, setCurrent] = useState<{ identity: string; session: ChapterStudySession }>();

  useEffect(() => {
    if (!identity || !chapter) {
      setCurrent(undefined);
      return;
    }
    const next = new ChapterStudySession({
      read: (signal) => readCachedChapterStudy(chapter, { store, signal }),
      generate: (signal) => generateChapterStudy(chapter, { store, signal }),
    });
    setCurrent({ identity, session: next });
    next.start();
    return () => next.dispose();
    // The identity names the chapter's content, so a new chapter object with the same content keeps the session.
  }, [identity, store]);

  // Until the effect has started the session of a new identity, the old one's results are not shown.
  const active = current && current.identity === identity ? current.session : noSession;
  const state = useSyncExternalStore(active.subscribe, active.getState);
  return { ...state, ensure: active.ensure, retry: active.ensure };
}
