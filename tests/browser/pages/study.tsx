// The study dialogs on their own over the real IndexedDB: the flashcard review (saves can be held
// until the test releases them, or refused) and the chapter quiz with its stored progress.
import { StrictMode, useCallback, useEffect, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import { ReaderStore, type Flashcard, type StudyQuizQuestion, type TranslatedChapter } from '../../../web/store';
import { ChapterQuizModal, FlashcardReviewDialog, mergeStudyFlashcardsSerialized, quizQuestionSetKey, saveFlashcardsSerialized } from '../../../web/study';
import { report } from './events';

declare global {
  interface Window {
    studyPage: {
      saves: Flashcard[][];
      /** Milliseconds from each rating's key press until its save was stored. */
      ratingTimes: number[];
      releaseSaves(): void;
      storedCards(): Promise<Flashcard[]>;
      storedProgress(): Promise<{ key: string; progress: unknown } | undefined>;
      quizKey: string;
    };
  }
}

const query = new URLSearchParams(location.search);
const view = query.get('view') ?? 'review';
const documentId = '5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';
const created = '2026-01-01T00:00:00.000Z';
const later = '2999-01-01T00:00:00.000Z';

function seedCards(count: number, notDue: number): Flashcard[] {
  return Array.from({ length: count }, (_, n) => ({
    cardId: `8d4e5f60-7182-4d9e-bfa0-${n.toString(16).padStart(12, '0')}`,
    documentId,
    pageIndex: n,
    front: `正面 ${n + 1}`,
    back: `背面 ${n + 1}`,
    sourceExcerpt: `原文 ${n + 1}`,
    evidenceBlockIds: [],
    tags: ['第一章 細胞'],
    repetitions: 0,
    intervalDays: 0,
    easeFactor: 2.5,
    ...(n >= count - notDue ? { nextReviewAt: later } : {}),
    createdAt: created,
    updatedAt: created,
  }));
}

const chapter: TranslatedChapter = {
  chapterId: 'chapter-1',
  documentId,
  title: '第一章 細胞',
  pageStart: 4,
  pageEnd: 9,
  modelId: 'm',
  provider: 'p',
  sections: [{ sectionId: 's0', originalText: 'Cells.', translatedText: '細胞。', evidenceBlockIds: [], pageIndex: 5 }],
  verificationStatus: 'verified',
  createdAt: created,
  updatedAt: created,
};

/** Chinese text of exactly `length` UTF-16 units. */
const chinese = (seed: string, length: number) => (seed + '細胞膜的選擇性通透'.repeat(Math.ceil(length / 9))).slice(0, length);

function quizQuestions(count: number, long: boolean): StudyQuizQuestion[] {
  return Array.from({ length: count }, (_, n) => ({
    question: long ? chinese(`第${n + 1}題`, 600) : `第 ${n + 1} 題問什麼？`,
    options: ['甲', '乙', '丙', '丁'].map((letter) => (long ? chinese(letter, 400) : letter)),
    correctOptionIndex: n % 4,
    explanation: long ? chinese('解析', 1_000) : `解析 ${n + 1}`,
    sectionIndex: 0,
  }));
}

let lastKeyAt = 0;
window.addEventListener('keydown', () => (lastKeyAt = performance.now()), { capture: true });

/** How many of the first saves are refused, as a full store would. */
const failingSaves = Number(query.get('failSaves') ?? '0');

let released: () => void = () => undefined;
let gate: Promise<void> = Promise.resolve();
function holdSaves() {
  gate = new Promise((resolve) => {
    released = resolve;
  });
}

function ReviewPage({ store }: { store: ReaderStore }) {
  const [cards, setCards] = useState<Flashcard[]>([]);
  const [open, setOpen] = useState(true);
  useEffect(() => {
    void store.getFlashcards(documentId).then((deck) => setCards(deck?.cards ?? []));
  }, [store]);
  const save = useCallback(
    async (next: Flashcard[]) => {
      const pressedAt = lastKeyAt;
      window.studyPage.saves.push(next);
      await gate;
      if (window.studyPage.saves.length <= failingSaves) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      const stored = await saveFlashcardsSerialized(store, documentId, cards, next, () => undefined);
      window.studyPage.ratingTimes.push(performance.now() - pressedAt);
      setCards(stored);
    },
    [store, cards],
  );
  const merge = useCallback(
    async (target: Parameters<typeof mergeStudyFlashcardsSerialized>[2], studyCards: Parameters<typeof mergeStudyFlashcardsSerialized>[3]) =>
      setCards(await mergeStudyFlashcardsSerialized(store, documentId, target, studyCards, () => undefined)),
    [store],
  );
  if (!open) return null;
  return (
    <FlashcardReviewDialog
      documentId={documentId}
      cards={cards}
      onSave={save}
      onMergeStudyCards={merge}
      onClose={() => {
        report('close');
        setOpen(false);
      }}
      onJump={(page) => report(`jump:${page}`)}
      {...(query.get('studyError') === 'sign-in'
        ? {
            studyError: '登入後才能使用雲端 AI。',
            studyErrorCode: 'study-sign-in' as const,
            onRetryStudy: () => report('retry'),
            onSignIn: () => report('sign-in'),
          }
        : {})}
    />
  );
}

function QuizPage({ store, questions }: { store: ReaderStore; questions: StudyQuizQuestion[] }) {
  const [open, setOpen] = useState(true);
  const adds = useRef(0);
  const addFails = query.has('addFails');
  const reads = useRef(0);
  const loadFails = query.has('loadFails');
  return (
    <ChapterQuizModal
      documentId={documentId}
      chapter={chapter}
      questions={questions}
      open={open}
      onClose={() => setOpen(false)}
      onAddFlashcard={async (card) => {
        adds.current += 1;
        if (addFails && adds.current === 1) throw new Error('add failed');
        report(`add:${card.front}`);
      }}
      onJump={(page) => report(`jump:${page}`)}
      loadProgress={async (key) => {
        reads.current += 1;
        if (loadFails && reads.current === 1) throw new Error('read failed');
        return (await store.getQuizProgress(key))?.progress;
      }}
      saveProgress={(key, progress) => store.putQuizProgress({ key, progress, updatedAt: new Date().toISOString() })}
    />
  );
}

async function main() {
  const store = await ReaderStore.open(indexedDB, 'study-page');
  const questions = quizQuestions(Number(query.get('questions') ?? '8'), query.has('long'));
  window.studyPage = {
    saves: [],
    ratingTimes: [],
    releaseSaves: () => released(),
    storedCards: async () => (await store.getFlashcards(documentId))?.cards ?? [],
    storedProgress: async () => store.getQuizProgress(window.studyPage.quizKey),
    quizKey: quizQuestionSetKey(documentId, chapter.chapterId, questions),
  };
  if (query.has('hold')) holdSaves();
  if (view === 'review' && !query.has('keep')) {
    const cards = seedCards(Number(query.get('cards') ?? '3'), Number(query.get('notDue') ?? '0'));
    await store.putFlashcards({ documentId, cards, updatedAt: created });
  }
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <main id="page">
        <div id="tall" style={{ height: 3000 }}>
          page content
        </div>
        {view === 'review' ? <ReviewPage store={store} /> : <QuizPage store={store} questions={questions} />}
      </main>
    </StrictMode>,
  );
}

void main();
