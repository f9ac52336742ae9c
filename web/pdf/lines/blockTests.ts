import { alphabeticWordCount } from './lineKinds';

/** Anything with a text: the block tests look at nothing else. */
export interface TextBlock {
  text: string;
}

/** Tests on a block's text that page triage uses to tell prose from apparatus. */

const CLOSED_SENTENCE = /[.。?？!！]['"’”)\]]*$/u;
const MIN_PROSE_SENTENCE_WORDS = 8;

/** A journal's year; volume(issue): pages ("2019;45(3):112"). */
const YEAR_VOLUME_PAGES = /\b(?:19|20)\d{2}\s*;\s*\d+(?:\s*\(\s*\d+(?:[–—-]\d+)?\s*\))?\s*:\s*\d+/u;
const DOI = /\bdoi\s*[:：]\s*10\.|\bdoi\.org\/10\./iu;
/** Volume: pages, year ("45:112-118, 2019"). */
const VOLUME_PAGES_YEAR = /\b\d{1,4}\s*:\s*\d{1,5}[A-Za-z]?\s*[–—-]\s*\d{1,5}[A-Za-z]?\s*,\s*(?:19|20)\d{2}\b/u;
/** Authors as surname and initials, listed before a colon ("Smith AB, Jones C:"). */
const AUTHOR_LIST = /^\p{Lu}[\p{L}'’-]+\s\p{Lu}{1,3}(?:\s*,\s*(?:\p{Lu}[\p{L}'’-]+\s\p{Lu}{1,3}|et\s+al\.?|editors?|eds?\.?))+\s*[:：]/u;
const WEB_ADDRESS = /\bhttps?:\/\/|\bwww\./iu;
const ACCESS_PHRASE = /\b(?:available\s+from|accessed\s+(?:on\s+)?|retrieved\s+(?:from|on)|last\s+accessed)\b/iu;
const AUTHOR_TOKEN = /\p{Lu}[\p{L}'’-]+\s\p{Lu}{1,3}(?=\s*[,.;]|\s+et\s+al)/gu;
const ET_AL = /\bet\s+al\b/iu;
/** The number of a list's entry: "12." or a reference's "[12]". */
const LIST_NUMBER = /^\s*(?:\d{1,3}\.|\[\d{1,3}\])\s+\S/u;
/** An author named initials first, as numbered references name them ("K. Danziger", "A. L. Ivanov"). */
const INITIALS_FIRST_AUTHOR = /(?:^|[\s,])(?:\p{Lu}\.\s?(?:-?\p{Lu}\.\s?)*)\p{Lu}[\p{Ll}'’-]+/u;
const MAX_CITATION_LENGTH = 400;
const MAX_LISTED_WEB_CITATION_WORDS = 25;

const NAME_PARTICLES = new Set(['and', 'de', 'da', 'del', 'della', 'di', 'van', 'von', 'der', 'den', 'dos']);
const INITIAL = /^\p{Lu}\.?$/u;
/** A word that opens with a small letter, after any opening marks. */
const SMALL_WORD = /^[^\p{L}\p{N}]*\p{Ll}/u;
const NAME_WORD = /^\p{Lu}[\p{L}'’-]+\.?$/u;

const AFFILIATION =
  /\b(?:(?:Department|Departamento|Division|Faculty|Institute|Instituto|School of|College of|Hospital|Clinic)[a-z]*|Universit[a-zé]+|Endowed|Professor of)(?!\w)/gu;
const COPYRIGHT_SIGN = /^\s*©/u;
/** An e-mail or web address first in a text ("brett.becker@ucd.ie", "https://…"). */
const OPENING_ADDRESS = /^[^\s@]*(?:@|:\/\/)/u;

/** Whether a text opens with an address: an author's or a page's, which no sentence carries on into. */
export function opensWithAddress(text: string): boolean {
  return OPENING_ADDRESS.test(text.trim());
}

/** A "(c)" before a year, or an edited work's "et al. (eds.)": both need a round bracket. */
const BRACKETED_COPYRIGHT = [/\(\s*c\s*\)\s*(?:19|20)\d{2}\b/iu, /\bet\s+al\.?\s*\(\s*eds?\.?\s*\)/iu];

const SHELL_PROMPT = /^\$\s+\p{Ll}[\p{L}\d._-]*(?=\s|$)/u;
const MAX_SHELL_COMMAND_WORDS = 12;

const MAX_BARE_CELL_LENGTH = 60;
const MAX_BARE_CELL_WORDS = 3;

const TABLE_CAPTION = /^(?:table|tab\.|表)\s*\d+(?:[.\u2013-]\d+)*\b/iu;
const FIGURE_CAPTION = /^(?:fig(?:ure)?\.?|plate|scheme|圖)\s*\d+(?:[.\u2013-]\d+)*\b/iu;
const TABLE_NOTE =
  /^\s*[*†‡§¶#]?\s*(?:(?:abbreviations?|notes?|sources?|footnotes?)\b|(?:key|legend)\s*[:：]|(?:adapted|reprinted|modified|reproduced|data)\s+from\b)/iu;
const MARKED_NOTE = /^[*†‡§¶#]\s*\S/u;
const MIN_MARKED_NOTE_WORDS = 3;

const REVIEW_APPARATUS_HEADING =
  /^(?:(?:chapter\s+)?outline|key\s+terms?|key\s+concepts(?:\s+and\s+summary)?|summary|glossary|(?:self[\s-]?check|review|critical\s+thinking|personal\s+application|test\s+prep(?:aration)?)\s+questions|questions\s+for\s+review|answer\s+key)\s*[:：]?$/iu;

export function isClosedSentence(text: string): boolean {
  return CLOSED_SENTENCE.test(text.trim());
}

export function isProseSentence(text: string): boolean {
  return isClosedSentence(text) && alphabeticWordCount(text) >= MIN_PROSE_SENTENCE_WORDS;
}

/**
 * Whether a text holds a reference's telltale form. A pattern whose marks the text lacks is not
 * tried: most prose has no semicolon, no colon, or no "10." of a DOI, and the search for one is
 * far cheaper.
 */
function hasCitationPattern(text: string): boolean {
  const colon = text.includes(':');
  return (
    (colon && text.includes(';') && YEAR_VOLUME_PAGES.test(text)) ||
    (text.includes('10.') && DOI.test(text)) ||
    (colon && VOLUME_PAGES_YEAR.test(text)) ||
    ((colon || text.includes('：')) && text.includes(',') && AUTHOR_LIST.test(text))
  );
}

/**
 * The number of authors named as a reference names them ("Smith AB", "Richard C."), counted only
 * where the text opens with them: a reference begins with its authors, after its number at most,
 * while a sentence that thanks "Gordon L. Cohen" and "Ryan E. North" has words of its own before
 * the first name.
 */
function openingAuthorCount(text: string): number {
  const first = text.search(AUTHOR_TOKEN);
  if (first < 0) return 0;
  const opening = text.slice(0, first).split(/\s+/u);
  if (opening.some((word) => SMALL_WORD.test(word) && !NAME_PARTICLES.has(word.toLowerCase()))) return 0;
  return text.match(AUTHOR_TOKEN)?.length ?? 0;
}

/** Whether a block is (part of) a bibliography entry. */
export function isCitationBlock({ text }: TextBlock): boolean {
  const trimmed = text.trim();
  if (trimmed === '') return false;
  if (hasCitationPattern(trimmed)) return true;
  const hasWebAddress = WEB_ADDRESS.test(trimmed);
  if (hasWebAddress && ACCESS_PHRASE.test(trimmed)) return true;
  if (trimmed.length > MAX_CITATION_LENGTH) return false;
  const authors = openingAuthorCount(trimmed);
  if (authors >= 2 || (authors >= 1 && ET_AL.test(trimmed))) return true;
  return (
    LIST_NUMBER.test(trimmed) &&
    (authors >= 1 ||
      INITIALS_FIRST_AUTHOR.test(trimmed) ||
      (hasWebAddress && alphabeticWordCount(trimmed) <= MAX_LISTED_WEB_CITATION_WORDS))
  );
}

/** Whether a block is a line of author names. */
export function isBylineBlock({ text }: TextBlock): boolean {
  const names = text.trim().replace(/[,;]\s*$/u, '');
  if (names === '' || /\d/u.test(names) || /[.!?:]$/u.test(names)) return false;
  const words = names.split(/\s+/u);
  if (words.length < 3 || words.length > 12) return false;
  return words.every((word) => {
    const bare = word.replace(/[,&]/gu, '');
    return bare === '' || NAME_PARTICLES.has(bare.toLowerCase()) || INITIAL.test(bare) || NAME_WORD.test(bare);
  });
}

export function affiliationCount(text: string): number {
  return text.match(AFFILIATION)?.length ?? 0;
}

export function isCopyrightLine(text: string): boolean {
  const trimmed = text.trim();
  return COPYRIGHT_SIGN.test(trimmed) || (trimmed.includes('(') && BRACKETED_COPYRIGHT.some((pattern) => pattern.test(trimmed)));
}

/** Whether a block is a shell command after a "$" prompt. */
export function isShellCommandBlock({ text }: TextBlock): boolean {
  const trimmed = text.trim();
  return (
    SHELL_PROMPT.test(trimmed) &&
    !isClosedSentence(trimmed) &&
    alphabeticWordCount(trimmed) <= MAX_SHELL_COMMAND_WORDS
  );
}

/** Whether a block looks like a table cell: short, with a digit, hardly any words. */
export function isBareCellBlock({ text }: TextBlock): boolean {
  const trimmed = text.trim();
  return (
    trimmed !== '' &&
    trimmed.length <= MAX_BARE_CELL_LENGTH &&
    /\d/u.test(trimmed) &&
    alphabeticWordCount(trimmed) <= MAX_BARE_CELL_WORDS
  );
}

export function isTableCaptionText(text: string): boolean {
  return TABLE_CAPTION.test(text.trim());
}

export function isFigureCaptionText(text: string): boolean {
  return FIGURE_CAPTION.test(text.trim());
}

export function hasTableCaption(blocks: readonly TextBlock[]): boolean {
  return blocks.some((block) => isTableCaptionText(block.text));
}

/** Whether a block is a note under a table (abbreviations, sources, marked notes). */
export function isTableNoteBlock({ text }: TextBlock): boolean {
  const trimmed = text.trim();
  if (trimmed === '') return false;
  return (
    TABLE_NOTE.test(trimmed) || (MARKED_NOTE.test(trimmed) && alphabeticWordCount(trimmed) >= MIN_MARKED_NOTE_WORDS)
  );
}

/** Whether a block is the heading of a textbook's end-of-chapter material. */
export function isReviewApparatusHeading(text: string): boolean {
  return REVIEW_APPARATUS_HEADING.test(text.trim());
}

const LEADER_CHARS = new Set(['.', '·', '…']);
/** Leaders before a page number: a sentence's ellipsis has three dots and a full stop at most. */
const MIN_LEADERS_TO_PAGE = 4;
/** Leaders that end a text: longer than an ellipsis and its full stop with a space. */
const MIN_END_LEADERS = 5;
/** Pages alone, two or more, or after a few leaders: the end of an entry carried on to a line of its own. */
const PAGES_ALONE = /^(?:[.·…]\s*){0,3}\d{1,4}(?:\s?[–-]\s?\d{1,4})?(?:,\s*\d{1,4}(?:\s?[–-]\s?\d{1,4})?)*,?$/u;
const LETTER_HEAD = /^\p{Lu}$/u;
/** Two leaders or a leader and a list's comma: what a line of leaders or of pages alone has at least. */
const TWO_LEADERS = /[.·…,] ?[.·…\d]/u;
/** Words a change note may hold and still read as an index's entry. */
const MAX_ENTRY_WORDS = 2;
const WORD = /\p{L}{3}/u;
/** A change note's colon after what it changes ("General: Fixed …"); a program's names hold theirs inside ("\bool_if:NTF"). */
const NOTE_COLON = /:\s/u;

/** The words of a text that are no control words ("Symbols", not "\@tempb"). */
function plainWordCount(text: string): number {
  let count = 0;
  for (const token of text.split(/\s+/u)) if (!token.startsWith('\\') && WORD.test(token)) count += 1;
  return count;
}

/**
 * Whether a block is (a piece of) an index: its entries' leaders that lead to a page number or
 * end the text ("\@tempb. . . . . . . ."), pages alone ("85, 86, 89", ". . 226"), or a letter
 * head ("M"). An index is shown as set. A change history's notes ("General: Fixed the headers. . .
 * 1", a note's last line "Open Sans set as the house face . . . 5") are sentences before their
 * leaders, and are read: a block of leaders is an index's where it names one or two words beside
 * control words, or holds two entries or more and no note's colon.
 */
export function isLeaderEntryBlock({ text }: TextBlock): boolean {
  const trimmed = text.trim();
  if (LETTER_HEAD.test(trimmed)) return true;
  if (!TWO_LEADERS.test(trimmed)) return false;
  let leaders = 0;
  let entries = 0;
  for (let i = 0; i < trimmed.length; i += 1) {
    const char = trimmed[i];
    if (LEADER_CHARS.has(char)) leaders += 1;
    else if (char !== ' ') {
      if (leaders >= MIN_LEADERS_TO_PAGE && char >= '0' && char <= '9') entries += 1;
      leaders = 0;
    }
  }
  if (entries > 0 || leaders >= MIN_END_LEADERS) {
    return plainWordCount(trimmed) <= MAX_ENTRY_WORDS || (entries >= 2 && !NOTE_COLON.test(trimmed));
  }
  return trimmed.length <= MAX_BARE_CELL_LENGTH && PAGES_ALONE.test(trimmed);
}
