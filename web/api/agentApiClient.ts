// The one client of the translation service: per endpoint its method and path, headers,
// time-out, no-token road, error mapping and the schema every answer passes before use.
import type { z } from 'zod';
import {
  agentLearningResultSchema,
  agentOutlineTranslateResultSchema,
  type AgentLearningRequestInput,
  type AgentLearningResult,
  type AgentOutlineTranslateRequest,
  type AgentOutlineTranslateResult,
  ocrPageSchema,
  pageLayoutSchema,
  type OcrLine,
  type PageLayout,
  type SourceLanguage,
  agentStudyResultSchema,
  type agentStudyRequestSchema,
  type AgentStudyResult,
  agentConceptMapResultSchema,
  type AgentConceptMapRequestInput,
  type AgentConceptMapResult,
  isRecord,
} from '../store';
import { AgentApiError, agentErrorFromAnswer, agentMessages, pageUsageFrom, type PageUsage } from './agentApiError';
import { OversizedAnswerError, readAnswerJson } from './answerBody';
import { agentEndpoints, agentTimeouts, type AgentEndpointKey } from './agentTimeouts';
import { NDJSON_MEDIA_TYPE, readLearningAnswer, type SectionListener } from './learningStream';
import { isLoopbackDevelopmentAddress } from './loopbackEndpoint';
import { operationSignal, type OperationSignal } from './operationSignal';

export { AgentApiError } from './agentApiError';
export type { PageUsage } from './agentApiError';

export type AgentFetcher = (input: string | URL | Request, init?: RequestInit) => Promise<Response>;

export interface AgentApiClientOptions {
  baseURL: string;
  getAccessToken?: () => Promise<string | null | undefined>;
  /** Any value other than false means true. */
  requireAccessToken?: boolean;
  fetcher?: AgentFetcher;
}

export interface AgentCallOptions {
  signal?: AbortSignal;
}

export interface AgentContract {
  promptVersion: string;
  model: string;
  /** How long the service says this answer holds ("Cache-Control: max-age"); absent when it says nothing. */
  maxAgeSeconds?: number;
}

export interface ContractOptions {
  /** Ask /health again instead of returning the answer this client already has. */
  refresh?: boolean;
}

/** The max-age of a Cache-Control header, in whole seconds, or nothing. */
function cacheMaxAge(header: string | null): number | undefined {
  const match = /(?:^|,)\s*max-age\s*=\s*"?(\d{1,9})"?\s*(?:,|$)/i.exec(header ?? '');
  return match ? Number(match[1]) : undefined;
}

export interface ArticleCapture {
  url: string;
  capturedAt: string;
  html: string;
  contentType: string;
}

export interface LayoutAnalysisRequest {
  pageIndex: number;
  imageBase64: string;
  blocks: { id: string; kind: string; text: string }[];
}

export interface PageRecognitionRequest {
  documentId: string;
  pageIndex: number;
  image: string;
  sourceLanguage?: SourceLanguage;
}

export type AgentStudyRequestInput = z.input<typeof agentStudyRequestSchema>;

export interface AgentApiClient {
  importArticle(url: string, options?: AgentCallOptions): Promise<ArticleCapture>;
  /** The service's self-description; asked once per client unless `refresh` is given. */
  contract(options?: ContractOptions): Promise<AgentContract | null>;
  runLearning(request: AgentLearningRequestInput, options?: AgentCallOptions): Promise<AgentLearningResult>;
  runLearningStream(
    request: AgentLearningRequestInput,
    onSection: SectionListener,
    options?: AgentCallOptions,
  ): Promise<AgentLearningResult>;
  runStudy(request: AgentStudyRequestInput, options?: AgentCallOptions): Promise<AgentStudyResult>;
  runConceptMap(request: AgentConceptMapRequestInput, options?: AgentCallOptions): Promise<AgentConceptMapResult>;
  pageQuota(options?: AgentCallOptions): Promise<PageUsage | null>;
  /**
   * The page's figure labels. Unlike the other degrading operations, a failed analysis (no token,
   * network failure, cancellation, failure status, invalid answer) is reported as a failure, so
   * that no caller stores it as an empty layout.
   */
  analyzePageLayout(request: LayoutAnalysisRequest, options?: AgentCallOptions): Promise<PageLayout>;
  translateOutlineTitles(
    request: AgentOutlineTranslateRequest,
    options?: AgentCallOptions,
  ): Promise<AgentOutlineTranslateResult | null>;
  /**
   * The recognised lines of a page image. Like the layout analysis, a failed recognition is
   * reported as a failure and never as a page without lines: only a real answer is "blank".
   */
  recognizePageText(request: PageRecognitionRequest, options?: AgentCallOptions): Promise<OcrLine[]>;
}

/** The import of an article answered with something that is not a captured article. */
export class ArticleCaptureError extends Error {
  override readonly name = 'ArticleCaptureError';
  readonly code = 'article-capture-invalid';
}

const maxArticleHtmlChars = 2_000_000;

type TransportTexts = 'run' | 'general';

function isArticleCapture(value: unknown): value is ArticleCapture {
  return (
    isRecord(value) &&
    typeof value.url === 'string' &&
    typeof value.capturedAt === 'string' &&
    typeof value.html === 'string' &&
    typeof value.contentType === 'string' &&
    value.html.length <= maxArticleHtmlChars
  );
}

/** A failure of sending or of reading an answer, as the learning operations report it. */
function transportFailure(error: unknown, callerSignal: AbortSignal | undefined, call: OperationSignal, texts: TransportTexts) {
  if (callerSignal?.aborted) return error;
  if (call.timedOut()) {
    return new AgentApiError(texts === 'run' ? agentMessages.runTimedOut : agentMessages.generalTimedOut, 504);
  }
  return new AgentApiError(agentMessages.unreachable);
}

async function failedAnswer(response: Response): Promise<AgentApiError> {
  let body: unknown;
  try {
    body = await readAnswerJson(response);
  } catch {
    body = undefined;
  }
  return agentErrorFromAnswer(response.status, response.headers.get('retry-after'), body);
}

export function createAgentApiClient(options: AgentApiClientOptions): AgentApiClient {
  const baseURL = options.baseURL.endsWith('/') ? options.baseURL.slice(0, -1) : options.baseURL;
  const requireAccessToken = options.requireAccessToken !== false;
  const sendsToken = !isLoopbackDevelopmentAddress(baseURL);
  const fetcher: AgentFetcher = options.fetcher ?? ((input, init) => globalThis.fetch(input, init));
  let contractPromise: Promise<AgentContract | null> | undefined;

  async function accessToken(): Promise<string | undefined> {
    if (!options.getAccessToken) return undefined;
    try {
      return (await options.getAccessToken()) || undefined;
    } catch {
      return undefined;
    }
  }

  interface Send {
    endpoint: AgentEndpointKey;
    token: string | undefined;
    body?: unknown;
    taskId?: string;
    accept?: string;
    signal: AbortSignal;
  }

  function send({ endpoint, token, body, taskId, accept, signal }: Send): Promise<Response> {
    const { method, path } = agentEndpoints[endpoint];
    const headers: Record<string, string> = {};
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (accept) headers.Accept = accept;
    if (taskId !== undefined) headers['X-Request-Id'] = taskId;
    if (token && sendsToken) headers.Authorization = `Bearer ${token}`;
    return fetcher(`${baseURL}${path}`, {
      method,
      headers,
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
      signal,
    });
  }

  /** The learning operations' shared road: token rule, time-out, transport and error mapping. */
  async function learningCall<T>(
    endpoint: 'run' | 'study' | 'visualize',
    request: { taskId?: unknown },
    texts: TransportTexts,
    callerSignal: AbortSignal | undefined,
    accept: string | undefined,
    onAnswer: (response: Response, call: OperationSignal) => Promise<T>,
  ): Promise<T> {
    const token = await accessToken();
    if (requireAccessToken && !token) throw new AgentApiError(agentMessages.signInForAi, 401);
    const call = operationSignal(agentTimeouts[endpoint], callerSignal);
    try {
      let response: Response;
      try {
        response = await send({
          endpoint,
          token,
          body: request,
          taskId: typeof request.taskId === 'string' ? request.taskId : undefined,
          accept,
          signal: call.signal,
        });
      } catch (error) {
        throw transportFailure(error, callerSignal, call, texts);
      }
      if (!response.ok) throw await failedAnswer(response);
      return await onAnswer(response, call);
    } finally {
      call.dispose();
    }
  }

  /** Reads and validates a learning answer; anything unreadable or invalid is the format failure. */
  async function validAnswer<S extends z.ZodType>(
    response: Response,
    schema: S,
    callerSignal: AbortSignal | undefined,
    call: OperationSignal,
    texts: TransportTexts,
  ): Promise<z.infer<S>> {
    let body: unknown;
    try {
      body = await readAnswerJson(response);
    } catch (error) {
      if (callerSignal?.aborted || call.timedOut()) throw transportFailure(error, callerSignal, call, texts);
      throw new AgentApiError(agentMessages.answerIncomplete, 502);
    }
    const parsed = schema.safeParse(body);
    if (!parsed.success) throw new AgentApiError(agentMessages.answerIncomplete, 502);
    return parsed.data;
  }

  return {
    async importArticle(url, callOptions) {
      const token = await accessToken();
      if (requireAccessToken && !token) throw new AgentApiError(agentMessages.signInForArticle, 401);
      const call = operationSignal(agentTimeouts.article, callOptions?.signal);
      try {
        const response = await send({ endpoint: 'article', token, body: { url }, signal: call.signal });
        if (!response.ok) throw new AgentApiError(agentMessages.articleUnavailable, response.status);
        let body: unknown;
        try {
          body = await readAnswerJson(response, maxArticleHtmlChars * 8);
        } catch (error) {
          if (error instanceof OversizedAnswerError) throw new ArticleCaptureError(agentMessages.articleInvalid);
          throw error;
        }
        if (!isArticleCapture(body)) throw new ArticleCaptureError(agentMessages.articleInvalid);
        return { url: body.url, capturedAt: body.capturedAt, html: body.html, contentType: body.contentType };
      } finally {
        call.dispose();
      }
    },

    contract(contractOptions) {
      if (contractOptions?.refresh) contractPromise = undefined;
      contractPromise ??= (async () => {
        const call = operationSignal(agentTimeouts.health, undefined);
        try {
          const response = await fetcher(`${baseURL}${agentEndpoints.health.path}`, { signal: call.signal });
          if (!response.ok) return null;
          const body = await readAnswerJson(response);
          if (!isRecord(body)) return null;
          const { promptVersion, model } = body;
          if (typeof promptVersion !== 'string' || promptVersion === '') return null;
          if (typeof model !== 'string' || model === '') return null;
          const maxAgeSeconds = cacheMaxAge(response.headers.get('cache-control'));
          return maxAgeSeconds === undefined ? { promptVersion, model } : { promptVersion, model, maxAgeSeconds };
        } catch {
          return null;
        } finally {
          call.dispose();
        }
      })();
      return contractPromise;
    },

    runLearning(request, callOptions) {
      const signal = callOptions?.signal;
      return learningCall('run', request, 'run', signal, undefined, (response, call) =>
        validAnswer(response, agentLearningResultSchema, signal, call, 'run'),
      );
    },

    runLearningStream(request, onSection, callOptions) {
      const signal = callOptions?.signal;
      return learningCall('run', request, 'run', signal, NDJSON_MEDIA_TYPE, (response, call) =>
        readLearningAnswer(response, onSection, { callerSignal: signal, timedOut: call.timedOut }, (answer) =>
          readAnswerJson(answer),
        ),
      );
    },

    runStudy(request, callOptions) {
      const signal = callOptions?.signal;
      return learningCall('study', request, 'general', signal, undefined, (response, call) =>
        validAnswer(response, agentStudyResultSchema, signal, call, 'general'),
      );
    },

    runConceptMap(request, callOptions) {
      const signal = callOptions?.signal;
      return learningCall('visualize', request, 'general', signal, undefined, (response, call) =>
        validAnswer(response, agentConceptMapResultSchema, signal, call, 'general'),
      );
    },

    async pageQuota(callOptions) {
      const token = await accessToken();
      if (requireAccessToken && !token) return null;
      const call = operationSignal(callOptions?.signal ? undefined : agentTimeouts.quota, callOptions?.signal);
      try {
        const response = await send({ endpoint: 'quota', token, signal: call.signal });
        if (!response.ok) return null;
        const body = await readAnswerJson(response);
        return (isRecord(body) && pageUsageFrom(body.pages)) || null;
      } catch {
        return null;
      } finally {
        call.dispose();
      }
    },

    async analyzePageLayout(request, callOptions) {
      const signal = callOptions?.signal;
      const token = await accessToken();
      if (requireAccessToken && !token) throw new AgentApiError(agentMessages.signInForAi, 401);
      const call = operationSignal(agentTimeouts.layout, signal);
      try {
        let response: Response;
        try {
          response = await send({ endpoint: 'layout', token, body: request, signal: call.signal });
        } catch (error) {
          throw transportFailure(error, signal, call, 'general');
        }
        if (!response.ok) throw await failedAnswer(response);
        return await validAnswer(response, pageLayoutSchema, signal, call, 'general');
      } finally {
        call.dispose();
      }
    },

    async translateOutlineTitles(request, callOptions) {
      const token = await accessToken();
      if (requireAccessToken && !token) return null;
      const call = operationSignal(agentTimeouts.outline, callOptions?.signal);
      try {
        const response = await send({ endpoint: 'outline', token, body: request, taskId: request.taskId, signal: call.signal });
        if (!response.ok) return null;
        const parsed = agentOutlineTranslateResultSchema.safeParse(await readAnswerJson(response));
        return parsed.success ? parsed.data : null;
      } catch {
        return null;
      } finally {
        call.dispose();
      }
    },

    async recognizePageText(request, callOptions) {
      const signal = callOptions?.signal;
      const token = await accessToken();
      if (requireAccessToken && !token) throw new AgentApiError(agentMessages.signInForAi, 401);
      const call = operationSignal(agentTimeouts.ocr, signal);
      try {
        let response: Response;
        try {
          response = await send({ endpoint: 'ocr', token, body: request, signal: call.signal });
        } catch (error) {
          throw transportFailure(error, signal, call, 'general');
        }
        if (!response.ok) throw await failedAnswer(response);
        return (await validAnswer(response, ocrPageSchema, signal, call, 'general')).lines;
      } finally {
        call.dispose();
      }
    },
  };
}
