// A translated chapter as Markdown study notes: its passages with their source, then the book's
// glossary as a table.
import type { GlossaryTerm, TranslatedChapter } from '../../store';
import { leadingUnits } from '../../store';

export type MarkdownGlossaryTerm = Pick<GlossaryTerm, 'sourceTerm' | 'targetTerm' | 'domain' | 'definition'>;

export interface MarkdownClock {
  now?: Date;
  /** The zone the export time is written in; the reader's own by default. */
  timeZone?: string;
}

const excerptLimit = 280;

/** A table cell keeps its text but cannot end the row or the line. */
function tableCell(text: string): string {
  return text.replace(/\|/g, '\\|').replace(/\r\n|\r|\n/g, '<br>');
}

function sourceExcerpt(original: string): string {
  const cut = leadingUnits(original, excerptLimit);
  return cut.length < original.length ? `${cut}…` : cut;
}

/** The text without its first line when that line is the heading. */
function withoutLeadingLine(text: string, heading: string): string {
  const [first, ...rest] = text.split('\n');
  return first.trim() === heading ? rest.join('\n').replace(/^\s*\n/u, '') : text;
}

export function exportChapterMarkdown(
  title: string,
  chapter: TranslatedChapter | null | undefined,
  glossaryTerms: readonly MarkdownGlossaryTerm[] = [],
  { now = new Date(), timeZone }: MarkdownClock = {},
): string {
  const exportedAt = now.toLocaleString('zh-TW', timeZone ? { timeZone } : undefined);
  const pieces = [`# ${title}\n`, `> 匯出時間：${exportedAt} · 由 Quillmere 覽帆生成\n`];
  if (chapter && chapter.sections.length > 0) {
    pieces.push('## 本章精讀重點整理\n');
    for (const section of chapter.sections) {
      const heading = section.navigationOnly ? '' : (section.heading ?? '').trim();
      // The book's own heading opens its passage: written once, as the heading.
      const text = heading === '' ? section.translatedText : withoutLeadingLine(section.translatedText, heading);
      if (heading !== '') pieces.push(`### ${heading}\n`);
      if (text.trim() !== '') pieces.push(`${text}\n`);
      pieces.push(`> **原文依據**：${sourceExcerpt(section.originalText)}\n`);
    }
  }
  if (glossaryTerms.length > 0) {
    pieces.push('\n## 關鍵術語表 (Glossary)\n');
    pieces.push('| 原文術語 (Source) | 審定譯名 (Target) | 領域標籤 | 核心釋義 |');
    pieces.push('| :--- | :--- | :--- | :--- |');
    for (const term of glossaryTerms) {
      const cells = [
        `**${term.sourceTerm}**`,
        term.targetTerm,
        `\`${term.domain || '通用'}\``,
        term.definition || '-',
      ].map(tableCell);
      pieces.push(`| ${cells.join(' | ')} |`);
    }
    pieces.push('');
  }
  return pieces.join('\n');
}

/** The file name of a chapter's notes: white space, "/", "\" and ":" each become "_". */
export function chapterMarkdownFileName(title: string): string {
  return `${title.replace(/[\s/\\:]/gu, '_')}_精讀筆記.md`;
}

export const chapterMarkdownType = 'text/markdown;charset=utf-8';
