// Whether a hyphen at a line's end (or a page's) is the word's own or the typesetter's. TeX breaks
// a word at a hyphenation point and sets a hyphen there; it breaks a word the author wrote with a
// hyphen (research-focused) only at that hyphen, setting no other. Both end the line with a
// hyphen before a lower-case letter, so the line alone cannot tell them apart. Over real books,
// where the text showed which it was, the break was the typesetter's nearly every time, so the
// word is joined unless there is evidence for its hyphen:
// - the word before the hyphen holds a hyphen already (heavier-than-): TeX sets no hyphenation
//   point in such a word;
// - the text at hand writes the word with its hyphen inside a line; and where it writes the word
//   joined instead, the hyphen goes;
// - a first part that English writes with a hyphen before the next word (self-, well-, all-),
//   unless the next word's start makes one of the few closed words that begin with that part
//   and that TeX breaks right after it (selfish, wellbeing, illness, greatest);
// - a word that makes compound adjectives after a noun (paper-based, research-focused,
//   domain-specific) after a first part of four letters or more that is no prefix of closed
//   words (interrelated): the closed words such a word ends follow a short prefix (refocused,
//   unstructured), where the rule does not look.

/** First parts that keep their hyphen, each with the starts of the closed words TeX may break after it. */
const HYPHENATED_FIRST_PARTS: ReadonlyMap<string, readonly string[]> = new Map([
  ['self', ['ish', 'less', 'hood', 'same']],
  ['well', ['being', 'ness', 'spring', 'head']],
  ['ill', ['ness']],
  ['great', ['est', 'ness']],
  ['half', ['back']],
  ['quasi', ['particle']],
  ['all', []],
  ['vice', []],
]);
/** Words that end compound adjectives, and first parts too short, or prefixes, to make them. */
const COMPOUND_HEADS = new Set(['based', 'focused', 'oriented', 'related', 'specific', 'dependent', 'independent', 'driven', 'agnostic', 'structured']);
const MIN_COMPOUND_FIRST_PART = 4;
const CLOSED_WORD_PREFIXES = new Set(['inter', 'intra', 'over', 'under', 'super', 'counter', 'trans', 'multi', 'uncor']);
const WORD_BEFORE_HYPHEN = /([\p{L}\-\u2010]+)[-\u2010]$/u;
const WORD_AFTER = /^\p{L}+/u;

/** A word of the text: letters, with the hyphens inside compounds. */
const WORD = /[\p{L}\u2010-]+/gu;

/**
 * The words of each line's text, in lower case, as last found: a line is at hand in every reading
 * of its page and of the pages beside it.
 */
const wordsByText = new Map<string, readonly string[]>();
const KEPT_TEXTS = 8192;

function wordsOf(text: string): readonly string[] {
  let words = wordsByText.get(text);
  if (words === undefined) {
    words = Array.from(text.toLowerCase().matchAll(WORD), ([found]) => found);
    if (wordsByText.size >= KEPT_TEXTS) wordsByText.clear();
    wordsByText.set(text, words);
  }
  return words;
}

/** The words of the lines at hand, searched for how the text spells a word elsewhere. */
export class TextAtHand {
  private words: Set<string> | undefined;

  constructor(private readonly texts: () => readonly string[]) {}

  /** Whether the word (a compound with its hyphens) stands in the text, in any case. */
  hasWord(word: string): boolean {
    if (!this.words) {
      this.words = new Set();
      for (const text of this.texts()) for (const found of wordsOf(text)) this.words.add(found);
    }
    return this.words.has(word.toLowerCase());
  }
}

/** Whether the hyphen that ends `joined`, the text up to a line's end, stays before `next`, the next line. */
export function keepsLineEndHyphen(joined: string, next: string, atHand: TextAtHand): boolean {
  // The word before the hyphen holds no space: it is looked for after the text's last one, not
  // from every place of a paragraph that grows line by line.
  const before = WORD_BEFORE_HYPHEN.exec(joined.slice(joined.lastIndexOf(' ') + 1))?.[1] ?? '';
  if (/[-\u2010]/u.test(before)) return true;
  const after = WORD_AFTER.exec(next)?.[0];
  if (before === '' || after === undefined) return false;
  if (atHand.hasWord(`${before}-${after}`) || atHand.hasWord(`${before}\u2010${after}`)) return true;
  if (atHand.hasWord(`${before}${after}`)) return false;
  const first = before.toLowerCase();
  const closedWords = HYPHENATED_FIRST_PARTS.get(first);
  if (closedWords !== undefined) return !closedWords.some((start) => after.startsWith(start));
  return COMPOUND_HEADS.has(after) && first.length >= MIN_COMPOUND_FIRST_PART && !CLOSED_WORD_PREFIXES.has(first);
}

/**
 * Whether the hyphen that ends `joined` stays before `next` where a capital stands beside it
 * (Runge-Kutta, TUG-boat, non-English): TeX breaks no word of the language there, so the hyphen is
 * the compound's own, unless the text at hand writes the word closed (BibTeX, METAFONT), a name
 * broken where its logo allows a break.
 */
export function keepsHyphenBesideCapital(joined: string, next: string, atHand: TextAtHand): boolean {
  const before = WORD_BEFORE_HYPHEN.exec(joined.slice(joined.lastIndexOf(' ') + 1))?.[1] ?? '';
  const after = WORD_AFTER.exec(next)?.[0];
  if (before === '' || after === undefined) return true;
  if (atHand.hasWord(`${before}-${after}`) || atHand.hasWord(`${before}\u2010${after}`)) return true;
  return !atHand.hasWord(`${before}${after}`);
}
