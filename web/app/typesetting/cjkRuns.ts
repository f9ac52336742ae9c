// Prepares Chinese reading text for setting: which full-width punctuation to set at half width,
// and which short Latin name or title in parentheses to keep on one line. The characters are left
// exactly as they are (a selection, an excerpt or a search reads the same text); only the marks
// around them change.

/**
 * A piece of prepared text: plain text, a punctuation mark set at half width, an opening bracket
 * (set at half width when a line starts with it, where the engine cannot trim it itself), or a
 * group kept on one line.
 */
export type CjkPiece = string | { half: string } | { open: string } | { keep: CjkPiece[] };

const OPENING = '（「『【〔〈《［｛〘〖';
const CLOSING = '）」』】〕〉》］｝〙〗';
const STOPS = '，。、；：！？';
const FULL_WIDTH_PUNCTUATION = OPENING + CLOSING + STOPS;

/** The longest parenthesised Latin run kept on one line, in characters (brackets included): a
    longer one moved whole to the next line would leave too wide a gap spread over the line it left. */
export const KEEP_LIMIT = 20;

// A short Latin name or title in parentheses, full-width or plain: "（John Nash）", "(A Beautiful Mind)".
const KEPT = /（[A-Za-z][A-Za-z0-9 .,'’&\-:/]*）|\([A-Za-z][A-Za-z0-9 .,'’&\-:/]*\)/g;

/**
 * Whether the mark at `index` gives up half its width: a closing bracket followed by another
 * full-width mark ("）。", "」）"), and an opening bracket that follows one ("，「", "「（").
 * A stop before a closing bracket keeps its width: set in the middle of its square, as
 * Traditional Chinese sets it, it already stands clear.
 */
function isHalved(text: string, index: number): boolean {
  const mark = text[index];
  if (CLOSING.includes(mark)) return index + 1 < text.length && FULL_WIDTH_PUNCTUATION.includes(text[index + 1]);
  if (OPENING.includes(mark)) return index > 0 && FULL_WIDTH_PUNCTUATION.includes(text[index - 1]);
  return false;
}

function halvedPieces(text: string, from: number, to: number): CjkPiece[] {
  const pieces: CjkPiece[] = [];
  let start = from;
  for (let index = from; index < to; index += 1) {
    const halved = isHalved(text, index);
    if (!halved && !OPENING.includes(text[index])) continue;
    if (index > start) pieces.push(text.slice(start, index));
    pieces.push(halved ? { half: text[index] } : { open: text[index] });
    start = index + 1;
  }
  if (to > start) pieces.push(text.slice(start, to));
  return pieces;
}

/** The text cut into pieces; joined back, their characters are the text unchanged. */
export function cjkPieces(text: string): CjkPiece[] {
  const pieces: CjkPiece[] = [];
  let start = 0;
  for (const match of text.matchAll(KEPT)) {
    const at = match.index;
    const end = at + match[0].length;
    if (match[0].length > KEEP_LIMIT) continue;
    pieces.push(...halvedPieces(text, start, at));
    pieces.push({ keep: halvedPieces(text, at, end) });
    start = end;
  }
  pieces.push(...halvedPieces(text, start, text.length));
  return pieces;
}

/** The characters of prepared pieces, for checking that nothing was added or lost. */
export function piecesText(pieces: CjkPiece[]): string {
  return pieces
    .map((piece) => {
      if (typeof piece === 'string') return piece;
      if ('half' in piece) return piece.half;
      if ('open' in piece) return piece.open;
      return piecesText(piece.keep);
    })
    .join('');
}
