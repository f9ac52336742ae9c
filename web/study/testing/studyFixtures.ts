// Small valid records for the study tests: cards, chapters and study material.
import type { Flashcard, StudyFlashcard, StudyQuizQuestion, StudyResponse, TranslatedChapter } from '../../store';

export const studyDocumentId = '5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';
export const otherDocumentId = '6b2c3d4e-5f60-4b7c-9d8e-0f1a2b3c4d5e';
export const evidenceId = (n: number) => `7c3d4e5f-6071-4c8d-ae9f-${n.toString(16).padStart(12, '0')}`;
export const cardId = (n: number) => `8d4e5f60-7182-4d9e-bfa0-${n.toString(16).padStart(12, '0')}`;

export function card(n: number, overrides: Partial<Flashcard> = {}): Flashcard {
  return {
    cardId: cardId(n),
    documentId: studyDocumentId,
    pageIndex: n,
    front: `正面 ${n}`,
    back: `背面 ${n}`,
    evidenceBlockIds: [],
    tags: ['第一章'],
    repetitions: 0,
    intervalDays: 0,
    easeFactor: 2.5,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...overrides,
  };
}

export interface SectionText {
  heading?: string;
  translatedText: string;
  originalText?: string;
  pageIndex?: number;
}

export function translatedChapter(sections: SectionText[], overrides: Partial<TranslatedChapter> = {}): TranslatedChapter {
  return {
    chapterId: 'chapter-1',
    documentId: studyDocumentId,
    title: '第一章 細胞',
    pageStart: 4,
    pageEnd: 9,
    modelId: 'stand-in-translator',
    provider: 'stand-in',
    sections: sections.map((section, index) => ({
      sectionId: `section-${index}`,
      originalText: section.originalText ?? `Original ${index}`,
      evidenceBlockIds: [evidenceId(index)],
      ...section,
    })),
    verificationStatus: 'verified',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    ...overrides,
  };
}

export function studyCard(front: string, sectionIndex = 0): StudyFlashcard {
  return { front, back: `${front} 的答案`, sectionIndex };
}

export function quizQuestion(n: number, sectionIndex = 0): StudyQuizQuestion {
  return {
    question: `第 ${n + 1} 題問什麼？`,
    options: ['甲', '乙', '丙', '丁'],
    correctOptionIndex: n % 4,
    explanation: `解析 ${n + 1}`,
    sectionIndex,
  };
}

export function studyResponse(sectionIndexes: { quiz?: number[]; cards?: number[] } = {}): StudyResponse {
  const quiz = sectionIndexes.quiz ?? [0, 0, 0, 0];
  const cards = sectionIndexes.cards ?? [0, 0, 0, 0, 0, 0];
  return {
    taskId: '9e5f6071-8293-4eaf-80b1-000000000001',
    keyPoints: ['重點一', '重點二', '重點三'],
    quiz: quiz.map((index, n) => quizQuestion(n, index)),
    flashcards: cards.map((index, n) => studyCard(`卡片 ${n + 1}`, index)),
  };
}
