// Whether a section heading only repeats what the reader sees anyway.

const FIRST_SENTENCE = /[。！？；]|[.!?;](?=\s|$)/u;
const SENTENCE_LIMIT = 160;
const MIN_SHARED_PREFIX = 4;
const SHARED_PREFIX_SHARE = 0.6;

/** The body up to and including its first sentence mark (the whole body when that is its first character or there is none), at most 160 characters. */
export function firstSentence(body: string): string {
  const trimmed = body.trim();
  const match = FIRST_SENTENCE.exec(trimmed);
  const end = match && match.index > 0 ? match.index + 1 : trimmed.length;
  return trimmed.slice(0, end).slice(0, SENTENCE_LIMIT);
}

function sharedPrefixLength(a: string, b: string): number {
  const left = [...a];
  const right = [...b];
  let length = 0;
  while (length < left.length && length < right.length && left[length] === right[length]) length += 1;
  return length;
}

export function isRedundantHeading(heading: string, body: string, previousHeading: string | undefined): boolean {
  const title = heading.trim();
  if (title === '') return true;
  if (body.trim().startsWith(title) || previousHeading?.trim() === title) return true;
  const sentence = firstSentence(body);
  if (sentence.includes(title)) return true;
  const shared = sharedPrefixLength(title, sentence);
  return shared >= MIN_SHARED_PREFIX && shared >= SHARED_PREFIX_SHARE * [...title].length;
}
