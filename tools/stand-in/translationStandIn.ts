// The stand-in translation service: every endpoint of the service client with answers derived
// from the request, a monthly page allowance per account, scripted faults per endpoint, page and
// call, replies held until a test releases them, and a log of every request. Usable in-process as
// the client's fetcher (`standIn.fetch`) and on loopback through `listenOnLoopback`.
import {
  articleCapture,
  conceptMapResult,
  learningResult,
  learningStreamEvents,
  ocrPage,
  outlineResult,
  pageLayout,
  studyResult,
  standInIdentity,
  type BlockInput,
  type LearningRunInput,
  type Translator,
} from './translationAnswers';
import { ndjsonChunks, type Gate, type StreamShape } from './ndjsonReply';
import { withCors } from './cors';
import { inProcessFetch } from './inProcessFetch';
import { json, readJsonBody, StandInRequestError, untilAborted } from './replies';
import { isRecord } from '../../web/store/records/plainRecords';

export type { StreamShape } from './ndjsonReply';

export type EndpointName =
  | 'health'
  | 'quota'
  | 'run'
  | 'study'
  | 'visualize'
  | 'layout'
  | 'ocr'
  | 'outline'
  | 'article';

const routes: Record<string, { endpoint: EndpointName; method: 'GET' | 'POST' }> = {
  '/health': { endpoint: 'health', method: 'GET' },
  '/v1/user/quota': { endpoint: 'quota', method: 'GET' },
  '/v1/learning/run': { endpoint: 'run', method: 'POST' },
  '/v1/learning/study': { endpoint: 'study', method: 'POST' },
  '/v1/learning/visualize': { endpoint: 'visualize', method: 'POST' },
  '/v1/layout/analyze': { endpoint: 'layout', method: 'POST' },
  '/v1/page/ocr': { endpoint: 'ocr', method: 'POST' },
  '/v1/outline/translate': { endpoint: 'outline', method: 'POST' },
  '/v1/article/import': { endpoint: 'article', method: 'POST' },
};

/** Which requests a scripted fault or a hold applies to. */
export interface RequestMatch {
  endpoint: EndpointName;
  /** A page the request covers (learning run and study: its scope; OCR and layout: its page). */
  page?: number;
  /** The n-th request to the endpoint, counted from 1. */
  call?: number;
}

export type Fault =
  | { kind: 'status'; status: number; body?: unknown; headers?: Record<string, string> }
  | { kind: 'silence' }
  | { kind: 'raw'; status?: number; contentType?: string; body: string; headers?: Record<string, string> }
  | { kind: 'stream'; shape: StreamShape };

export const faults = {
  status: (status: number, body?: unknown, headers?: Record<string, string>): Fault => ({
    kind: 'status',
    status,
    ...(body === undefined ? {} : { body }),
    ...(headers === undefined ? {} : { headers }),
  }),
  busy: (retryAfter?: string): Fault => ({
    kind: 'status',
    status: 429,
    body: { error: 'rate_limited', message: 'Too many requests' },
    ...(retryAfter === undefined ? {} : { headers: { 'Retry-After': retryAfter } }),
  }),
  silence: (): Fault => ({ kind: 'silence' }),
  raw: (body: string, contentType = 'application/json', status = 200, headers?: Record<string, string>): Fault => ({
    kind: 'raw',
    status,
    contentType,
    body,
    ...(headers === undefined ? {} : { headers }),
  }),
  stream: (shape: StreamShape): Fault => ({ kind: 'stream', shape }),
};

export interface LoggedRequest {
  endpoint: EndpointName | null;
  method: string;
  path: string;
  call: number;
  account: string;
  authorization: string | null;
  requestId: string | null;
  accept: string | null;
  body: unknown;
  /** Set when the client went away before the reply was complete. */
  clientGone: boolean;
  /** The pages this request was charged for against the monthly allowance (learning runs only). */
  chargedPages: number[];
}

export interface Hold {
  /** Settles when a matching reply reaches the hold. */
  readonly reached: Promise<void>;
  release(): void;
}

export interface PageUsageRecord {
  allowance: number;
  used: number;
  remaining: number;
  periodKey: string;
  periodEnd: string;
}

export interface TranslationStandInOptions {
  /** Pages per account and month. */
  monthlyPageAllowance?: number;
  /** Answer 401 to every request without a bearer token (the health check excepted). */
  requireToken?: boolean;
  now?: () => Date;
  /** Origins whose pages may call the stand-in (the development front end). */
  allowedOrigins?: string[];
  /** Renders translated text (page runs, captions, contents titles); by default the source tagged with the target language. */
  translate?: Translator;
}

/** The account of a request without a token: the one local developer. */
export const localDeveloperAccount = 'local-developer';

interface ScriptedFault {
  match: RequestMatch;
  fault: Fault;
  times: number;
}

interface PendingHold extends Gate {
  match: RequestMatch;
  used: boolean;
  atReply: boolean;
  arrive(): void;
}

type Json = Record<string, unknown>;

function invalid(message: string): StandInRequestError {
  return new StandInRequestError(400, 'invalid_request', message);
}

function isInteger(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

function checkBlocks(value: unknown): BlockInput[] {
  if (!Array.isArray(value) || value.length === 0 || value.length > 400) throw invalid('blocks must hold 1 to 400 blocks');
  for (const block of value) {
    if (!isRecord(block) || typeof block.blockId !== 'string' || !isInteger(block.pageIndex) || typeof block.text !== 'string') {
      throw invalid('every block needs blockId, pageIndex and text');
    }
  }
  return value as BlockInput[];
}

function checkScope(value: unknown) {
  if (!isRecord(value) || typeof value.documentId !== 'string' || typeof value.label !== 'string') {
    throw invalid('scope needs documentId and label');
  }
  if (!isInteger(value.pageStart) || !isInteger(value.pageEnd) || value.pageEnd < value.pageStart) {
    throw invalid('scope needs a page range');
  }
  return value as unknown as LearningRunInput['scope'];
}

function checkTask(body: Json): string {
  if (typeof body.taskId !== 'string' || body.taskId === '') throw invalid('taskId is required');
  return body.taskId;
}

/** The pages a request covers, for matching faults. */
function pagesOf(endpoint: EndpointName, body: unknown): number[] {
  if (!isRecord(body)) return [];
  if ((endpoint === 'run' || endpoint === 'study' || endpoint === 'visualize') && isRecord(body.scope)) {
    const { pageStart, pageEnd } = body.scope;
    if (isInteger(pageStart) && isInteger(pageEnd) && pageEnd >= pageStart && pageEnd - pageStart < 10_000) {
      return Array.from({ length: pageEnd - pageStart + 1 }, (_, k) => pageStart + k);
    }
  }
  if ((endpoint === 'ocr' || endpoint === 'layout') && isInteger(body.pageIndex)) return [body.pageIndex];
  return [];
}

function matches(match: RequestMatch, endpoint: EndpointName, call: number, pages: number[]): boolean {
  return (
    match.endpoint === endpoint &&
    (match.call === undefined || match.call === call) &&
    (match.page === undefined || pages.includes(match.page))
  );
}

function streamResponse(chunks: AsyncGenerator<Uint8Array>, headers: Record<string, string>): Response {
  const body = new ReadableStream<Uint8Array>({
    async pull(controller) {
      try {
        const next = await chunks.next();
        if (next.done) controller.close();
        else controller.enqueue(next.value);
      } catch (error) {
        controller.error(error);
      }
    },
    async cancel() {
      await chunks.return(undefined);
    },
  });
  return new Response(body, { status: 200, headers });
}

export function createTranslationStandIn(options: TranslationStandInOptions = {}) {
  const allowance = options.monthlyPageAllowance ?? 300;
  const now = options.now ?? (() => new Date());
  const scripted: ScriptedFault[] = [];
  const holds: PendingHold[] = [];
  const calls = new Map<EndpointName, number>();
  const pagesUsed = new Map<string, number>();
  const log: LoggedRequest[] = [];

  function period() {
    const date = now();
    const year = date.getUTCFullYear();
    const month = date.getUTCMonth();
    return {
      periodKey: `${year}-${String(month + 1).padStart(2, '0')}`,
      periodEnd: new Date(Date.UTC(year, month + 1, 1)).toISOString(),
    };
  }

  function usage(account: string): PageUsageRecord {
    const { periodKey, periodEnd } = period();
    const used = pagesUsed.get(`${periodKey}:${account}`) ?? 0;
    return { allowance, used, remaining: Math.max(0, allowance - used), periodKey, periodEnd };
  }

  function setPagesUsed(account: string, used: number): void {
    pagesUsed.set(`${period().periodKey}:${account}`, used);
  }

  function takeFault(endpoint: EndpointName, call: number, pages: number[]): Fault | undefined {
    const rule = scripted.find((entry) => entry.times > 0 && matches(entry.match, endpoint, call, pages));
    if (!rule) return undefined;
    rule.times -= 1;
    return rule.fault;
  }

  function takeHolds(endpoint: EndpointName, call: number, pages: number[]): PendingHold[] {
    const taken = holds.filter((hold) => !hold.used && matches(hold.match, endpoint, call, pages));
    for (const hold of taken) hold.used = true;
    return taken;
  }

  function allowanceExhausted(account: string): Response {
    return json(402, {
      error: 'page_allowance_exhausted',
      message: `本月 ${allowance} 頁的翻譯額度已用完，下個月會重新計算。`,
      usage: usage(account),
    });
  }

  function answer(endpoint: EndpointName, body: unknown, account: string): unknown {
    if (endpoint === 'health') return { status: 'ok', ...standInIdentity };
    if (endpoint === 'quota') return { pages: usage(account) };
    if (!isRecord(body)) throw invalid('the request body must be a JSON object');
    switch (endpoint) {
      case 'run':
        return learningResult({
          taskId: checkTask(body),
          mode: typeof body.mode === 'string' ? body.mode : 'translate',
          scope: checkScope(body.scope),
          blocks: checkBlocks(body.blocks),
          glossary: isRecord(body.glossary) ? (body.glossary as Record<string, string>) : undefined,
          targetLanguage: typeof body.targetLanguage === 'string' ? body.targetLanguage : undefined,
        }, options.translate);
      case 'study': {
        const sections = body.sections;
        if (!Array.isArray(sections) || sections.length === 0 || !sections.every((s) => isRecord(s) && typeof s.body === 'string')) {
          throw invalid('sections must hold 1 to 200 sections with a body');
        }
        return studyResult({ taskId: checkTask(body), scope: checkScope(body.scope), sections });
      }
      case 'visualize':
        return conceptMapResult(
          {
            taskId: checkTask(body),
            scope: checkScope(body.scope),
            blocks: checkBlocks(body.blocks),
            targetLanguage: typeof body.targetLanguage === 'string' ? body.targetLanguage : undefined,
          },
          options.translate,
        );
      case 'layout': {
        const blocks = body.blocks;
        if (!isInteger(body.pageIndex) || !Array.isArray(blocks)) throw invalid('pageIndex and blocks are required');
        if (!blocks.every((b) => isRecord(b) && typeof b.id === 'string' && typeof b.text === 'string')) {
          throw invalid('every block needs id and text');
        }
        return pageLayout({ pageIndex: body.pageIndex, blocks });
      }
      case 'ocr':
        if (!isInteger(body.pageIndex) || typeof body.image !== 'string' || typeof body.documentId !== 'string') {
          throw invalid('documentId, pageIndex and image are required');
        }
        return ocrPage({ documentId: body.documentId, pageIndex: body.pageIndex, image: body.image });
      case 'outline': {
        const titles = body.titles;
        if (!Array.isArray(titles) || !titles.every((t) => isRecord(t) && typeof t.id === 'string' && typeof t.title === 'string')) {
          throw invalid('titles must be a list of {id, title}');
        }
        return outlineResult({
          taskId: checkTask(body),
          titles,
          targetLanguage: typeof body.targetLanguage === 'string' ? body.targetLanguage : undefined,
        }, options.translate);
      }
      case 'article':
        if (typeof body.url !== 'string') throw invalid('url is required');
        return articleCapture(body.url, now().toISOString());
    }
  }

  async function reply(request: Request, signal: AbortSignal): Promise<Response> {
    const url = new URL(request.url);
    const route = routes[url.pathname];
    const authorization = request.headers.get('authorization');
    const token = authorization?.startsWith('Bearer ') ? authorization.slice('Bearer '.length).trim() : '';
    const account = token || localDeveloperAccount;
    const { body, malformed } = await readJsonBody(request);
    const endpoint = route?.endpoint ?? null;
    const call = endpoint ? (calls.get(endpoint) ?? 0) + 1 : 0;
    if (endpoint) calls.set(endpoint, call);
    const entry: LoggedRequest = {
      endpoint,
      method: request.method,
      path: url.pathname,
      call,
      account,
      authorization,
      requestId: request.headers.get('x-request-id'),
      accept: request.headers.get('accept'),
      body,
      clientGone: false,
      chargedPages: [],
    };
    log.push(entry);
    signal.addEventListener('abort', () => (entry.clientGone = true), { once: true });

    if (!route || !endpoint) return json(404, { error: 'not_found', message: `No endpoint ${url.pathname}` });
    if (request.method !== route.method) return json(405, { error: 'method_not_allowed', message: request.method });

    const pages = pagesOf(endpoint, body);
    const pending = takeHolds(endpoint, call, pages);
    for (const hold of pending.filter((entry) => entry.atReply)) await hold.wait(signal);
    const gates = pending.filter((entry) => !entry.atReply);

    const fault = takeFault(endpoint, call, pages);
    if (fault?.kind === 'status') return json(fault.status, fault.body ?? { error: 'scripted', message: `status ${fault.status}` }, fault.headers);
    if (fault?.kind === 'silence') {
      await untilAborted(signal);
      return json(504, { error: 'gateway_timeout', message: 'The client gave up waiting.' });
    }
    if (fault?.kind === 'raw') {
      return new Response(fault.body, {
        status: fault.status ?? 200,
        headers: { ...fault.headers, 'Content-Type': fault.contentType ?? 'application/json' },
      });
    }

    if (malformed) return json(400, { error: 'invalid_json', message: 'The request body is not JSON.' });
    if (options.requireToken && !token && endpoint !== 'health') {
      return json(401, { error: 'unauthorized', message: 'A bearer token is required.' });
    }
    if (endpoint === 'run' && usage(account).remaining < Math.max(1, pages.length)) return allowanceExhausted(account);

    let result: unknown;
    try {
      result = answer(endpoint, body, account);
    } catch (error) {
      if (error instanceof StandInRequestError) return json(error.status, { error: error.code, message: error.message });
      throw error;
    }
    if (endpoint !== 'run') return json(200, result);

    setPagesUsed(account, usage(account).used + Math.max(1, pages.length));
    entry.chargedPages = pages;
    const learning = result as ReturnType<typeof learningResult>;
    const shape = fault?.kind === 'stream' ? fault.shape : {};
    const wantsStream = (request.headers.get('accept') ?? '').toLowerCase().includes('text/x-ndjson');
    if (!wantsStream || shape.json) return json(200, learning);
    return streamResponse(ndjsonChunks(learningStreamEvents(learning), shape, gates, signal), {
      'Content-Type': 'text/x-ndjson; charset=utf-8',
      'Cache-Control': 'no-store',
    });
  }

  /** Answers one request; `signal` fires when the client goes away. */
  const corsReply = withCors(reply, { allowedOrigins: options.allowedOrigins ?? [] });
  const handle = (request: Request, signal: AbortSignal = request.signal) => corsReply(request, signal);

  const fetch = inProcessFetch(handle);

  function makeHold(match: RequestMatch & { afterSections?: number }): Hold {
    let arrive!: () => void;
    let release!: () => void;
    const reached = new Promise<void>((resolve) => (arrive = resolve));
    const released = new Promise<void>((resolve) => (release = resolve));
    const { afterSections, ...requestMatch } = match;
    holds.push({
      match: requestMatch,
      used: false,
      atReply: afterSections === undefined,
      afterSections: afterSections ?? 0,
      arrive,
      async wait(signal: AbortSignal) {
        arrive();
        await Promise.race([released, untilAborted(signal)]);
      },
    });
    return { reached, release };
  }

  return {
    handle,
    fetch,
    /** Every request so far, in arrival order. */
    requests: log as readonly LoggedRequest[],
    /** How many charged learning runs named each page, over the whole log. */
    chargesPerPage(): Map<number, number> {
      const counts = new Map<number, number>();
      for (const entry of log) for (const page of entry.chargedPages) counts.set(page, (counts.get(page) ?? 0) + 1);
      return counts;
    },
    /** Scripts `fault` for the requests that `match`, `times` times (every time when not given). */
    script(match: RequestMatch, fault: Fault, times = Number.POSITIVE_INFINITY): void {
      scripted.push({ match, fault, times });
    },
    /**
     * Holds the next reply that matches until `release()`: before it is answered, or, for a
     * streamed learning run given `afterSections`, after that many sections were written.
     */
    hold: makeHold,
    usage,
    setPagesUsed,
    /** Forgets the scripted faults, holds, call counts and the log (the accounts stay). */
    reset(): void {
      scripted.length = 0;
      holds.length = 0;
      calls.clear();
      log.length = 0;
    },
  };
}

export type TranslationStandIn = ReturnType<typeof createTranslationStandIn>;
