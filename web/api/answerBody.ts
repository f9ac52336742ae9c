// Reading a service answer's body with a size limit, so that an oversized answer is refused
// instead of filling memory.

/** The largest answer body the client reads, in bytes. */
export const maxAnswerBytes = 32 * 1024 * 1024;

export class OversizedAnswerError extends Error {
  override readonly name = 'OversizedAnswerError';
  readonly code = 'agent-answer-too-large';
}

export async function readAnswerText(response: Response, limit = maxAnswerBytes): Promise<string> {
  const body = response.body;
  if (!body) return '';
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let text = '';
  let received = 0;
  let finished = false;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        finished = true;
        return text + decoder.decode();
      }
      received += value.byteLength;
      if (received > limit) throw new OversizedAnswerError(`The answer exceeds ${limit} bytes`);
      text += decoder.decode(value, { stream: true });
    }
  } finally {
    if (!finished) reader.cancel().catch(() => {});
  }
}

/** The body parsed as JSON; a body that is not JSON fails with the parser's error. */
export async function readAnswerJson(response: Response, limit = maxAnswerBytes): Promise<unknown> {
  return JSON.parse(await readAnswerText(response, limit));
}
