// The streamed learning reply: JSON lines whose sections are handed to the caller as they
// arrive, assembled and validated at the end into the same result as the plain run.
import {
  agentLearningResultSchema,
  learningResponseSectionSchema,
  MAX_LEARNING_SECTIONS,
  type AgentLearningResult,
  type LearningResponseSection,
  isRecord,
} from '../store';
import { AgentApiError, agentMessages } from './agentApiError';
import { maxAnswerBytes } from './answerBody';
import { learningStreamStallMs } from './agentTimeouts';
import { readNdjsonLines } from './ndjsonLines';

export type SectionListener = (section: LearningResponseSection, index: number) => void;

export const NDJSON_MEDIA_TYPE = 'text/x-ndjson';

type Json = Record<string, unknown>;

function present<T>(value: T | null | undefined, fallback: T): T {
  return value === null || value === undefined ? fallback : value;
}

function formatFailure(): AgentApiError {
  return new AgentApiError(agentMessages.answerIncomplete, 502);
}

/** What one streamed reply has said so far. */
class StreamAssembly {
  private meta: Json = {};
  private summary: unknown;
  private followUp: unknown;
  private captionTranslations: unknown;
  private glossaryAdditions: unknown;
  private done: Json | undefined;
  private readonly sections: unknown[] = [];
  private readonly onSection: SectionListener;

  constructor(onSection: SectionListener) {
    this.onSection = onSection;
  }

  get finished(): boolean {
    return this.done !== undefined;
  }

  apply(line: string): void {
    const event: unknown = JSON.parse(line);
    if (!isRecord(event)) return;
    switch (event.type) {
      case 'meta':
        this.meta = { taskId: event.taskId, mode: event.mode, title: event.title, method: event.method };
        return;
      case 'summary':
        this.summary = event.text;
        return;
      case 'section':
        this.section(event);
        return;
      case 'captionTranslations':
        this.captionTranslations = present(event.items, []);
        return;
      case 'glossaryAdditions':
        this.glossaryAdditions = present(event.items, []);
        return;
      case 'followUp':
        this.followUp = event.text;
        return;
      case 'done':
        this.done = event;
        return;
      case 'error': {
        const message =
          typeof event.message === 'string' && event.message.trim() !== '' ? event.message : agentMessages.taskFailed;
        throw new AgentApiError(message, 502);
      }
      default:
        return;
    }
  }

  private section(event: Json): void {
    const { index } = event;
    if (typeof index !== 'number' || !Number.isInteger(index) || index < 0 || index >= MAX_LEARNING_SECTIONS) {
      throw formatFailure();
    }
    const sent = { heading: event.heading, body: event.body, evidence: event.evidence };
    const checked = learningResponseSectionSchema.safeParse(sent);
    if (!checked.success) throw formatFailure();
    this.sections[index] = sent;
    this.onSection(checked.data, index);
  }

  /** The assembled result, validated; a validation failure is the schema's own error. */
  result(): AgentLearningResult {
    const done = this.done ?? {};
    const record = {
      response: {
        taskId: present(this.meta.taskId, crypto.randomUUID()),
        mode: present(this.meta.mode, 'guide'),
        title: present(this.meta.title, ''),
        summary: present(this.summary, ''),
        method: present(this.meta.method, 'faithful-translation'),
        sections: Array.from({ length: this.sections.length }, (_, index) => this.sections[index]),
        followUp: present(this.followUp, ''),
        verificationStatus: 'verified',
        verificationIssues: [],
        warnings: [],
        captionTranslations: present(this.captionTranslations, []),
        glossaryAdditions: present(this.glossaryAdditions, []),
      },
      provider: present(done.provider, 'unknown'),
      model: present(done.model, 'unknown'),
      promptVersion: present(done.promptVersion, 'unknown'),
      ...(done.inputTokens === null || done.inputTokens === undefined ? {} : { inputTokens: done.inputTokens }),
      ...(done.outputTokens === null || done.outputTokens === undefined ? {} : { outputTokens: done.outputTokens }),
    };
    return agentLearningResultSchema.parse(record);
  }
}

export interface StreamFailureContext {
  callerSignal?: AbortSignal;
  timedOut(): boolean;
}

/** The failure a streamed read ends with, as the caller sees it. */
export function streamFailure(error: unknown, context: StreamFailureContext): unknown {
  if (context.callerSignal?.aborted) return error;
  if (context.timedOut()) return new AgentApiError(agentMessages.runTimedOut, 504);
  if (error instanceof AgentApiError) return error;
  return new AgentApiError(agentMessages.unreachable);
}

/** Reads a 2xx answer of the streamed learning run, whichever form the service chose. */
export async function readLearningAnswer(
  response: Response,
  onSection: SectionListener,
  context: StreamFailureContext,
  readJson: (response: Response) => Promise<unknown>,
): Promise<AgentLearningResult> {
  const contentType = response.headers.get('content-type') ?? '';
  if (!contentType.toLowerCase().includes(NDJSON_MEDIA_TYPE)) {
    let result: AgentLearningResult;
    try {
      result = agentLearningResultSchema.parse(await readJson(response));
    } catch (error) {
      if (context.callerSignal?.aborted) throw error;
      if (context.timedOut()) throw new AgentApiError(agentMessages.runTimedOut, 504);
      throw formatFailure();
    }
    result.response.sections.forEach((section, index) => onSection(section, index));
    return result;
  }

  const assembly = new StreamAssembly(onSection);
  try {
    if (response.body) {
      await readNdjsonLines(response.body, (line) => assembly.apply(line), {
        stallMs: learningStreamStallMs,
        onStall: () => new AgentApiError(agentMessages.runTimedOut, 504),
        maxBytes: maxAnswerBytes,
        onOversized: formatFailure,
      });
    }
  } catch (error) {
    throw streamFailure(error, context);
  }
  if (!assembly.finished) throw new AgentApiError(agentMessages.taskFailed, 502);
  return assembly.result();
}
