// The Chinese a reader reads on a processed page, laid over the page's source passages so that a
// comparison finds what the reader reads as well as the source it came from.
import { compareNewestFirst, type TranslatedChapter, type TranslatedSection } from '../../store';

/**
 * The translated sections of each page: those of the newest stored chapter record that holds the
 * page (a page translated again replaces what an older record says of it).
 */
export function translatedSectionsByPage(chapters: readonly TranslatedChapter[]): Map<number, TranslatedSection[]> {
  const byPage = new Map<number, TranslatedSection[]>();
  const newestFirst = [...chapters].sort((a, b) => compareNewestFirst(a.updatedAt, b.updatedAt));
  for (const chapter of newestFirst) {
    const pages = new Map<number, TranslatedSection[]>();
    for (const section of chapter.sections) {
      if (section.pageIndex === undefined || byPage.has(section.pageIndex)) continue;
      pages.set(section.pageIndex, [...(pages.get(section.pageIndex) ?? []), section]);
    }
    for (const [pageIndex, sections] of pages) byPage.set(pageIndex, sections);
  }
  return byPage;
}

/** What the reader reads of a section: its heading as the book's (not a finding label) and its body. */
function shownText(section: TranslatedSection): string {
  const heading = section.heading?.trim();
  const body = section.translatedText.trim();
  return heading && !section.navigationOnly && heading !== body ? `${heading}\n${body}` : body;
}

/** A passage's text for the comparison: the reader's Chinese over the source it translates. */
function passageText(translations: readonly string[], source: string): string {
  return translations.length > 0 ? `${translations.join('\n')}\n${source}` : source;
}

interface Entry {
  pageIndex: number;
  /** The passage's source text, by which the book opens at it. */
  source: string;
  /** Whether the source is a passage the PDF gave (else a translated section's own excerpt). */
  fromPdf: boolean;
  translations: string[];
}

export interface ReaderPassage {
  blockId: string;
  pageIndex: number;
  text: string;
  excerpt: string;
  /** A passage of the PDF with Chinese laid over it: its source alone, as comparisons read it before. */
  earlierText?: string;
}

/**
 * A book's passages as the reader reads them, page by page: each source passage of the PDF with
 * the Chinese of the translated sections that cite it first. A translated section that cites no
 * passage of its page (a paragraph the page run read together with the page before) joins the
 * passage of that id read on another page, or stands for itself under its first evidence block;
 * one without evidence points nowhere in the book and is left out.
 */
export class ReaderPassages {
  private readonly entries = new Map<string, Entry>();
  private shownCharacters = 0;

  /** Puts an entry in place of the one of its id, keeping the count of characters shown. */
  private put(blockId: string, entry: Entry): void {
    const known = this.entries.get(blockId);
    if (known) this.shownCharacters -= passageText(known.translations, known.source).length;
    this.shownCharacters += passageText(entry.translations, entry.source).length;
    this.entries.set(blockId, entry);
  }

  /** Adds a page; false when one of its source passages has the id of a source passage already added. */
  addPage(pageIndex: number, passages: readonly { blockId: string; text: string }[], sections: readonly TranslatedSection[]): boolean {
    const ids = new Set(passages.map((passage) => passage.blockId));
    for (const passage of passages) {
      const known = this.entries.get(passage.blockId);
      if (known?.fromPdf) return false;
      // A section read earlier under this id now has its passage: the passage takes its place.
      this.put(passage.blockId, { pageIndex, source: passage.text, fromPdf: true, translations: known?.translations ?? [] });
    }
    for (const section of sections) {
      const cited = section.evidenceBlockIds.find((blockId) => ids.has(blockId)) ?? section.evidenceBlockIds[0];
      if (cited === undefined) continue;
      const entry = this.entries.get(cited) ?? { pageIndex, source: section.originalText, fromPdf: false, translations: [] };
      this.put(cited, { ...entry, translations: [...entry.translations, shownText(section)] });
    }
    return true;
  }

  get size(): number {
    return this.entries.size;
  }

  /** The characters of every passage's text as `passages` gives it. */
  get characters(): number {
    return this.shownCharacters;
  }

  /** The passages in the order they were first read. */
  passages(): ReaderPassage[] {
    return [...this.entries].map(([blockId, entry]) => ({
      blockId,
      pageIndex: entry.pageIndex,
      text: passageText(entry.translations, entry.source),
      excerpt: entry.source,
      ...(entry.fromPdf && entry.translations.length > 0 ? { earlierText: entry.source } : {}),
    }));
  }
}
