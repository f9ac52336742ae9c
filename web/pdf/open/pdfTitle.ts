/** What the title chain needs of an opened document (pdf.js's document proxy satisfies it). */
export interface MetadataDocument {
  getMetadata(): Promise<{ info: unknown; metadata: { get(name: string): unknown } | null }>;
}

const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f]/gu;
const EDGE_QUOTES = /^['"‘’“”]+|['"‘’“”]+$/gu;
const PRODUCTION_FILE = /\.(?:vp|indd|qxd|pmd?|fm|docx?|dvi|tex|cdr)$/iu;
const GENERIC_APPLICATION_TITLE = /^(?:microsoft (?:word|powerpoint)|untitled)$/iu;
const CATALOGUE_IDENTIFIER = /^(?:bok|book|urn)(?::|%3a)/iu;
/**
 * Longer metadata values are not titles. The cleaning patterns take time that grows faster than
 * the text, so a hostile file's megabyte-long title must not reach them.
 */
const MAX_METADATA_TITLE_LENGTH = 2000;

const PDF_EXTENSION = /\.pdf$/iu;
const SITE_PREFIX = /^(?:www\.)?[a-z0-9.-]+\.(?:com|net|org|pub|io|co)(?:\.[a-z]{2})?[_\s-]+/iu;
const CATALOGUE_TAIL =
  /[_\s-]+(?:(?:\d+nbsped|\d+(?:st|nd|rd|th)[_\s-]+ed(?:ition)?|\d+e)[_\s-]+)?(?:(?:19|20)\d{2}[_\s-]+)?(?:\d[_\s-]*){9,}$/iu;
const NBSP_WORD = /\bnbsp\b/giu;
const SEPARATOR_RUN = /[_-]+/gu;
const SMALL_WORDS = new Set(['a', 'an', 'and', 'as', 'at', 'by', 'for', 'from', 'in', 'of', 'on', 'or', 'the', 'to']);

/**
 * A usable title from a metadata value, or undefined for a placeholder, a production file name,
 * a catalogue identifier or a value too long to be a title.
 */
export function cleanMetadataTitle(value: unknown): string | undefined {
  if (typeof value !== 'string' || value.length > MAX_METADATA_TITLE_LENGTH) return undefined;
  const cleaned = value
    .replace(CONTROL_CHARACTERS, ' ')
    .replace(/\s+/gu, ' ')
    .trim()
    .replace(EDGE_QUOTES, '')
    .trim();
  if (
    cleaned === '' ||
    PRODUCTION_FILE.test(cleaned) ||
    GENERIC_APPLICATION_TITLE.test(cleaned) ||
    CATALOGUE_IDENTIFIER.test(cleaned)
  ) {
    return undefined;
  }
  return cleaned.includes('_') ? readablePdfFileName(cleaned) : cleaned;
}

function decodeName(name: string): string {
  try {
    return decodeURIComponent(name);
  } catch {
    return name;
  }
}

function titleCase(text: string): string {
  return text
    .split(' ')
    .map((word, index) =>
      index > 0 && SMALL_WORDS.has(word) ? word : word.charAt(0).toUpperCase() + word.slice(1),
    )
    .join(' ');
}

/** A presentable title made from a file name ("my_book_9781234567890.pdf" gives "My Book"). */
export function readablePdfFileName(fileName: string): string {
  const decoded = decodeName(fileName);
  const base = decoded.replace(PDF_EXTENSION, '').trim() || decoded;
  const readable = base
    .replace(SITE_PREFIX, '')
    .replace(CATALOGUE_TAIL, '')
    .replace(NBSP_WORD, ' ')
    .replace(SEPARATOR_RUN, ' ')
    .replace(/\s+/gu, ' ')
    .trim();
  if (readable === '') return base;
  if (readable !== readable.toLowerCase()) return readable;
  return titleCase(readable);
}

/** The book's title: the information title, else the XMP title, else the cleaned file name. */
export async function resolvePdfTitle(document: MetadataDocument, fileName: string): Promise<string> {
  const fallback = readablePdfFileName(fileName);
  try {
    const { info, metadata } = await document.getMetadata();
    const infoTitle =
      info !== null && typeof info === 'object' ? cleanMetadataTitle((info as { Title?: unknown }).Title) : undefined;
    return infoTitle ?? cleanMetadataTitle(metadata?.get('dc:title')) ?? fallback;
  } catch {
    return fallback;
  }
}
