import { describe, expect, it } from 'vitest';
import { AgentApiError } from '../../api';
import type { StudyResponse } from '../../store';
import { studyResponse } from '../testing/studyFixtures';
import { ChapterStudySession, type ChapterStudySources } from './chapterStudySession';

type Pending = PromiseWithResolvers<StudyResponse | undefined>;

function session() {
  const read: Pending = Promise.withResolvers();
  const generations: Pending[] = [];
  const sources: ChapterStudySources = {
    read: () => read.promise,
    generate: () => {
      const next: Pending = Promise.withResolvers();
      generations.push(next);
      return next.promise;
    },
  };
  const subject = new ChapterStudySession(sources);
  subject.start();
  return { subject, read, generations };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const study = studyResponse();

describe('ChapterStudySession', () => {
  it('shows a stored study at once and generates nothing', async () => {
    const { subject, read, generations } = session();
    read.resolve(study);
    await settle();
    subject.ensure();
    expect(subject.getState()).toEqual({ study, loading: false, error: undefined });
    expect(generations).toHaveLength(0);
  });

  it('remembers a request made before the cache answered and runs it once', async () => {
    const { subject, read, generations } = session();
    subject.ensure();
    subject.ensure();
    read.resolve(undefined);
    await settle();
    expect(generations).toHaveLength(1);
    expect(subject.getState().loading).toBe(true);
    subject.ensure();
    expect(generations).toHaveLength(1);
    generations[0].resolve(study);
    await settle();
    expect(subject.getState()).toEqual({ study, loading: false, error: undefined });
  });

  it.each([
    ['nothing to study', (g: Pending) => g.resolve(undefined), '本章尚未有可用的翻譯內容。', 'study-no-content'],
    ['a failure with a message', (g: Pending) => g.reject(new Error('服務忙碌')), '服務忙碌', 'study-failed'],
    ['a failure without one', (g: Pending) => g.reject({}), '學習內容暫時無法準備，請稍後再試。', 'study-failed'],
    ['the service refusing a signed-out reader', (g: Pending) => g.reject(new AgentApiError('登入後才能使用雲端 AI。', 401)), '登入後才能使用雲端 AI。', 'study-sign-in'],
    ['another refusal of the service', (g: Pending) => g.reject(new AgentApiError('AI 服務忙碌中', 429)), 'AI 服務忙碌中', 'study-failed'],
  ])('a generation giving %s sets its error and code; a retry clears them', async (_name, end, message, errorCode) => {
    const { subject, read, generations } = session();
    read.resolve(undefined);
    await settle();
    subject.ensure();
    end(generations[0]);
    await settle();
    expect(subject.getState()).toEqual({ study: undefined, loading: false, error: message, errorCode });
    subject.ensure();
    expect(subject.getState()).toEqual({ study: undefined, loading: true, error: undefined, errorCode: undefined });
  });

  it('a failing cache read sets its error and then serves the remembered request', async () => {
    const { subject, read, generations } = session();
    subject.ensure();
    read.reject(new Error('Study response references unavailable section 7.'));
    await settle();
    expect(generations).toHaveLength(1);
    expect(subject.getState()).toEqual({ study: undefined, loading: true, error: undefined });
  });

  it('drops results after it was disposed', async () => {
    const { subject, read, generations } = session();
    read.resolve(undefined);
    await settle();
    subject.ensure();
    subject.dispose();
    generations[0].resolve(study);
    await settle();
    expect(subject.getState().study).toBeUndefined();
  });
});
