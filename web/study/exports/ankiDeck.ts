// The flashcard deck as the plain text that Anki imports: a tab between fields, HTML in the fields,
// tags in the third column.
import type { Flashcard } from '../../store';

export type AnkiCard = Pick<Flashcard, 'front' | 'back' | 'sourceExcerpt'> & { tags?: readonly string[] };

const header = ['#separator:tab', '#html:true', '#tags column:3'];
const fieldReplacements: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  '\t': ' ',
};
/**
 * Every character a reader may take for the end of a line: CR LF as one, then CR, LF, VT, FF, the
 * file, group and record separators, NEL and the Unicode line and paragraph separators.
 */
const lineBreak = '\\r\\n|[\\n\\v\\f\\r\\x1c-\\x1e\\x85\\u2028\\u2029]';
const fieldSpecials = new RegExp(`[&<>"\\t]|${lineBreak}`, 'g');

/**
 * White space in any reader's sense: the JavaScript set (which holds U+FEFF) together with the
 * separators U+001C to U+001F and NEL, which other readers split on too.
 */
const tagWhiteSpace = /[\s\x1c-\x1f\x85]/gu;

/** Field text as HTML on one line: no tab, no line break, no character that opens markup or a quoted field. */
function htmlField(text: string): string {
  return text.replace(fieldSpecials, (special) => fieldReplacements[special] ?? '<br>');
}

/** Tags split on white space, so each tag's own white space becomes "_"; a field with a quote is quoted. */
function tagsField(tags: readonly string[] | undefined): string {
  const field = (tags ?? ['Quillmere'])
    .filter((tag) => tag !== '')
    .map((tag) => tag.replace(tagWhiteSpace, '_'))
    .join(' ');
  return field.includes('"') ? `"${field.replace(/"/g, '""')}"` : field;
}

function cardLine(card: AnkiCard): string {
  // A line that begins with "#" is read as a comment; the character reference keeps the card.
  const front = htmlField(card.front).replace(/^#/, '&#35;');
  const back = `${htmlField(card.back)}<br><small style="color:#64748b">依據：${htmlField(card.sourceExcerpt ?? '')}</small>`;
  return `${front}\t${back}\t${tagsField(card.tags)}`;
}

export function exportAnkiDeck(cards: readonly AnkiCard[]): string {
  return [...header, ...cards.map(cardLine)].join('\n');
}

/** "Quillmere_Anki_Deck_" and the UTC date. */
export function ankiDeckFileName(now: Date = new Date()): string {
  return `Quillmere_Anki_Deck_${now.toISOString().slice(0, 10)}.txt`;
}

export const ankiDeckType = 'text/tab-separated-values;charset=utf-8';
