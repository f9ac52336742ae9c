// A book's glossary: which stored terms are plausible, which of them travel with a request and
// how the service's additions join the list.
import { glossaryRequestLimits, type GlossaryAddition, type GlossaryTerm } from '../../store';

/** Characters a rendering must not contain: function words that mark a phrase, and commas. */
const forbiddenRenderingCharacter = /[會還並已將了是在才就亦也而其此該等，,]/u;

/** Leading function words stripped from renderings, tried in this order. */
const leadingFunctionWords = [
  '以及',
  '及',
  '與',
  '和',
  '或',
  '的',
  '之',
  '包括',
  '例如',
  '所謂',
  '即',
  '稱為',
  '如',
  '對',
  '在',
  '由',
  '從',
  '向',
] as const;

const minRenderingLength = 2;
const maxRenderingLength = 11;

/** Terms counted as written in Han. */
const hanCharacter = /[\u3400-\u9FFF\uF900-\uFAFF]/u;
const asciiLetterOrDigit = '[A-Za-z0-9]';

/** The text with every character that has a meaning in a regular expression escaped. */
export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
}

export function isPlausibleRendering(rendering: string): boolean {
  return (
    rendering.length >= minRenderingLength &&
    rendering.length <= maxRenderingLength &&
    !forbiddenRenderingCharacter.test(rendering)
  );
}

/**
 * A source term worth keeping: not a number or an abbreviation such as "e.g.", and either several
 * words or one word that begins with an upper-case letter (Kidney and renal failure pass, kidney
 * does not).
 */
export function isPlausibleSourceTerm(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === '' || /^\d/.test(trimmed) || /^(?:e\.g|i\.e|etc)\b/i.test(trimmed)) return false;
  if (trimmed.split(/\s+/u).length > 1) return true;
  const first = String.fromCodePoint(trimmed.codePointAt(0)!);
  return first !== first.toLowerCase();
}

export function filterPlausibleGlossaryTerms<T extends Pick<GlossaryTerm, 'sourceTerm' | 'targetTerm'>>(
  terms: readonly T[],
): T[] {
  return terms.filter((term) => isPlausibleRendering(term.targetTerm) && isPlausibleSourceTerm(term.sourceTerm));
}

/** Removes leading function words one at a time while the text is longer than two characters. */
export function stripLeadingFunctionWords(text: string): string {
  let current = text;
  let changed = true;
  while (current.length > 2 && changed) {
    changed = false;
    const word = leadingFunctionWords.find((candidate) => current.startsWith(candidate));
    if (word !== undefined) {
      current = current.slice(word.length);
      changed = true;
    }
  }
  return current;
}

const termPatterns = new Map<string, RegExp>();

function wholeTermPattern(term: string): RegExp {
  let pattern = termPatterns.get(term);
  if (!pattern) {
    if (termPatterns.size >= 2_000) termPatterns.clear();
    pattern = new RegExp(`(?<!${asciiLetterOrDigit})${escapeRegExp(term)}(?!${asciiLetterOrDigit})`, 'iu');
    termPatterns.set(term, pattern);
  }
  return pattern;
}

/**
 * Whether a term occurs in a text: a term with a Han character as a plain substring (without case),
 * any other term only where it is not part of a longer run of ASCII letters and digits, so that
 * "Cell" does not occur in "cellular".
 */
export function termOccursIn(term: string, text: string): boolean {
  if (term === '') return false;
  if (hanCharacter.test(term)) return text.toLowerCase().includes(term.toLowerCase());
  return wholeTermPattern(term).test(text);
}

export interface GlossarySelectionOptions {
  maxTerms?: number;
  topFrequent?: number;
}

// Made on first use: making a collator loads the locale's data, which start-up does not need.
let englishOrder: Intl.Collator | undefined;

function bySourceTerm<T extends Pick<GlossaryTerm, 'sourceTerm'>>(a: T, b: T): number {
  englishOrder ??= new Intl.Collator('en');
  return englishOrder.compare(a.sourceTerm, b.sourceTerm);
}

/**
 * The terms for a request over these blocks: the occurring ones first (at most `maxTerms`, by
 * source term), topped up with the first stored terms that do not occur, sorted by source term.
 */
export function selectGlossaryTerms<T extends Pick<GlossaryTerm, 'sourceTerm'>>(
  terms: readonly T[],
  blocks: ReadonlyArray<{ text: string }>,
  { maxTerms = 50, topFrequent = 10 }: GlossarySelectionOptions = {},
): T[] {
  if (maxTerms <= 0 || terms.length === 0) return [];
  const text = blocks.map((block) => block.text).join('\n');
  const occurring: T[] = [];
  const others: T[] = [];
  for (const term of terms) (termOccursIn(term.sourceTerm, text) ? occurring : others).push(term);
  const kept = occurring.sort(bySourceTerm).slice(0, maxTerms);
  const topUp = others.slice(0, Math.max(0, Math.min(topFrequent, maxTerms - kept.length)));
  return [...kept, ...topUp].sort(bySourceTerm);
}

/**
 * The glossary map of a request: source term → rendering, the first rendering of a source term
 * winning, within 300 entries and 12,000 characters (cut at the first term that does not fit).
 */
export function glossaryForRequest(
  terms: ReadonlyArray<Pick<GlossaryTerm, 'sourceTerm' | 'targetTerm'>>,
): Record<string, string> | undefined {
  const entries = new Map<string, string>();
  let chars = 0;
  for (const term of terms) {
    if (entries.size >= glossaryRequestLimits.maxEntries) break;
    if (entries.has(term.sourceTerm)) continue;
    const added = term.sourceTerm.length + term.targetTerm.length;
    if (chars + added > glossaryRequestLimits.maxChars) break;
    entries.set(term.sourceTerm, term.targetTerm);
    chars += added;
  }
  // fromEntries defines own properties, so a term such as "__proto__" stays an ordinary key.
  return entries.size === 0 ? undefined : Object.fromEntries(entries);
}

export interface GlossaryCandidate {
  term: string;
  rendering: string;
  sourceBlockIds: readonly string[];
}

export interface NewTermFields {
  newId?: () => string;
  now?: () => string;
}

/**
 * Adds the candidates that make plausible new terms to a glossary below 300 terms; gives the new
 * list, or nothing when nothing was added.
 */
export function addGlossaryCandidates(
  documentId: string,
  candidates: Iterable<GlossaryCandidate>,
  terms: readonly GlossaryTerm[],
  { newId = () => crypto.randomUUID(), now = () => new Date().toISOString() }: NewTermFields = {},
): GlossaryTerm[] | undefined {
  if (terms.length >= glossaryRequestLimits.maxEntries) return undefined;
  const known = new Set(terms.map((term) => term.sourceTerm.toLowerCase()));
  const added: GlossaryTerm[] = [];
  for (const candidate of candidates) {
    if (terms.length + added.length >= glossaryRequestLimits.maxEntries) break;
    const term = candidate.term.trim();
    const rendering = stripLeadingFunctionWords(candidate.rendering.trim());
    if (term === '' || rendering === '' || known.has(term.toLowerCase())) continue;
    if (!isPlausibleRendering(rendering) || !isPlausibleSourceTerm(term)) continue;
    known.add(term.toLowerCase());
    added.push({
      termId: newId(),
      documentId,
      sourceTerm: term,
      targetTerm: rendering,
      sourceBlockIds: [...candidate.sourceBlockIds],
      createdAt: now(),
    });
  }
  return added.length === 0 ? undefined : [...terms, ...added];
}

/** Merges the service's glossary additions into a book's terms; nothing when none was added. */
export function mergeGlossaryAdditions(
  documentId: string,
  additions: readonly GlossaryAddition[],
  terms: readonly GlossaryTerm[],
  fields?: NewTermFields,
): GlossaryTerm[] | undefined {
  return addGlossaryCandidates(
    documentId,
    additions.map((addition) => ({ term: addition.term, rendering: addition.rendering, sourceBlockIds: [] })),
    terms,
    fields,
  );
}
