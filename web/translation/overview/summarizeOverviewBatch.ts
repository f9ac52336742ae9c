// One overview request: a stored summary of the same text when there is one, else an allowance
// check and a plain learning run in "guide" mode, its verified answer kept for next time.
import type { AgentApiClient, AgentContract, PageUsage } from '../../api';
import {
  isVerifiedResponse,
  learningCacheKey,
  learningResponseSchema,
  type AcademicDomain,
  type ContentBlock,
  type LearningResponse,
  type ReaderStore,
  type TargetLanguage,
} from '../../store';
import { BookOverviewError, overviewAllowanceMessage, throwIfOverviewCancelled } from './overviewErrors';

export const overviewInstruction =
  '請只依提供的原文，整理這個範圍的核心問題、重要概念與必要條件。每項整理附上可逐字核對的原文引用，不推測未提供的章節，不把圖表內容補寫成文字。這是分段概覽，不是全文翻譯。';

export type OverviewClient = Pick<AgentApiClient, 'contract' | 'pageQuota' | 'runLearning'>;
export type OverviewResultStore = Pick<ReaderStore, 'getResult' | 'putResult'>;

export interface OverviewBatchContext {
  documentId: string;
  targetLanguage: TargetLanguage;
  domain: AcademicDomain;
  client: OverviewClient;
  store: OverviewResultStore | undefined;
  signal: AbortSignal | undefined;
  /** False when nobody is signed in. */
  signedIn: boolean;
}

export function overviewBatchLabel(first: number, last: number): string {
  return `全書分段概覽 · 第 ${first + 1}–${last + 1} 頁`;
}

const isCount = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

/** The service's remaining pages when its answer holds together, else nothing. */
function trustedRemaining(usage: PageUsage | null): number | undefined {
  if (!usage || !isCount(usage.allowance) || !isCount(usage.used) || !isCount(usage.remaining)) return undefined;
  return usage.used + usage.remaining <= usage.allowance ? usage.remaining : undefined;
}

async function checkAllowance(client: OverviewClient, needed: number, signal: AbortSignal | undefined, signedIn: boolean): Promise<void> {
  let usage: PageUsage | null = null;
  try {
    usage = await client.pageQuota({ signal });
  } catch {
    usage = null;
  }
  throwIfOverviewCancelled(signal);
  const remaining = trustedRemaining(usage);
  if (remaining === undefined) {
    // Without an account there is no allowance to read: the same words, with the code that offers sign-in.
    throw new BookOverviewError(signedIn ? 'overview-allowance' : 'overview-sign-in', overviewAllowanceMessage(needed, '剩餘頁數無法取得'));
  }
  if (remaining < needed) {
    throw new BookOverviewError('overview-allowance', overviewAllowanceMessage(needed, `剩餘 ${remaining} 頁`));
  }
}

async function storedSummary(store: OverviewResultStore, key: string, documentId: string): Promise<LearningResponse | undefined> {
  try {
    const cached = await store.getResult(key);
    if (!cached || cached.documentId !== documentId) return undefined;
    const response = learningResponseSchema.safeParse(cached.response);
    return response.success ? response.data : undefined;
  } catch {
    return undefined;
  }
}

export async function summarizeOverviewBatch(
  batch: readonly ContentBlock[],
  first: number,
  last: number,
  context: OverviewBatchContext,
): Promise<LearningResponse> {
  const { client, store, signal, documentId, targetLanguage, domain } = context;
  let contract: AgentContract | null = null;
  try {
    contract = await client.contract();
  } catch {
    contract = null;
  }
  throwIfOverviewCancelled(signal);
  const label = overviewBatchLabel(first, last);
  const key =
    store && contract
      ? learningCacheKey({
          blocks: batch,
          mode: 'guide',
          scopeLabel: label,
          question: overviewInstruction,
          modelId: contract.model,
          promptVersion: contract.promptVersion,
          targetLanguage,
          domain,
        })
      : undefined;
  if (store && key) {
    const stored = await storedSummary(store, key, documentId);
    throwIfOverviewCancelled(signal);
    if (stored) return stored;
  }

  await checkAllowance(client, last - first + 1, signal, context.signedIn);
  const result = await client.runLearning(
    {
      taskId: crypto.randomUUID(),
      mode: 'guide',
      scope: { kind: 'section', documentId, label, pageStart: first, pageEnd: last, anchorIds: [] },
      blocks: [...batch],
      question: overviewInstruction,
      targetLanguage,
      domain,
    },
    { signal },
  );
  throwIfOverviewCancelled(signal);
  if (store && key && isVerifiedResponse(result.response)) {
    const now = new Date().toISOString();
    try {
      await store.putResult({
        key,
        documentId,
        response: result.response,
        provider: result.provider,
        model: result.model,
        promptVersion: result.promptVersion,
        createdAt: now,
        lastUsedAt: now,
      });
    } catch {
      // A summary that could not be kept is still this run's answer; the segment is saved with it.
    }
  }
  return result.response;
}
