// The flashcard deck as the plain text that Anki imports: a tab between fields, HTML in the fields,
// tags in the third column.
import type { Flashcard } from '../../store';

export type AnkiCard = Pick<Flashcard, 'front' | 'back' | 'sourceExcerpt'> & { tags?: readonly string[] };

const header = ['#separator:tab', '#html:true', '#tags column:3'];
const excerptOpening = '<br><small style="color:#64748b">依據：';
const excerptClosing = '</small>';
const defaultTags = ['Quillmere'];

/**
 * Every character a reader may take for the end of a line: CR LF as one, then CR, LF, VT, FF, the
 * file, group and record separators, NEL and the Unicode line and paragraph separators.
 */
const lineBreak = '\\r\\n|[\\n\\v\\f\\r\\x1c-\\x1e\\x85\\u2028\\u2029]';
const fieldSpecials = new RegExp(`[&<>"\\t]|${lineBreak}`, 'g');

/**
 * What a special character becomes in a field: an entity for the characters that open markup or a
 * quoted field, a space for a tab, <br> for a line break. Chosen by the character's code: a lookup
 * keyed by the matched text searches the string table once per match.
 */
function fieldReplacement(special: string): string {
  switch (special.charCodeAt(0)) {
    case 0x26:
      return '&amp;';
    case 0x3c:
      return '&lt;';
    case 0x3e:
      return '&gt;';
    case 0x22:
      return '&quot;';
    case 0x09:
      return ' ';
    default:
      return '<br>';
  }
}

/** Field text as HTML on one line: no tab, no line break, no character that opens markup or a quoted field. */
function htmlField(text: string): string {
  return text.replace(fieldSpecials, fieldReplacement);
}

/**
 * White space in any reader's sense: the JavaScript set (which holds U+FEFF) together with the
 * separators U+001C to U+001F and NEL, which other readers split on too.
 */
const tagWhiteSpace = /[\s\x1c-\x1f\x85]/u;
const tagWhiteSpaces = new RegExp(tagWhiteSpace.source, 'gu');

/** Tags split on white space, so each tag's own white space becomes "_"; a field with a quote is quoted. */
function tagsField(tags: readonly string[] | undefined): string {
  let field = '';
  for (const tag of tags ?? defaultTags) {
    if (tag === '') continue;
    const word = tagWhiteSpace.test(tag) ? tag.replace(tagWhiteSpaces, '_') : tag;
    field = field === '' ? word : `${field} ${word}`;
  }
  return field.includes('"') ? `"${field.replace(/"/g, '""')}"` : field;
}

function cardLine(card: AnkiCard): string {
  // A line that begins with "#" is read as a comment; the character reference keeps the card.
  const front = card.front.startsWith('#') ? `&#35;${htmlField(card.front.slice(1))}` : htmlField(card.front);
  const back = htmlField(card.back) + excerptOpening + htmlField(card.sourceExcerpt ?? '') + excerptClosing;
  return `${front}\t${back}\t${tagsField(card.tags)}`;
}

export function exportAnkiDeck(cards: readonly AnkiCard[]): string {
  const lines = header.slice();
  for (const card of cards) lines.push(cardLine(card));
  return lines.join('\n');
}

/** "Quillmere_Anki_Deck_" and the UTC date. */
export function ankiDeckFileName(now: Date = new Date()): string {
  return `Quillmere_Anki_Deck_${now.toISOString().slice(0, 10)}.txt`;
}

export const ankiDeckType = 'text/tab-separated-values;charset=utf-8';
