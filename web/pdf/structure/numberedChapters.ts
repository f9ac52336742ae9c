// A book's outline may list a chapter and its numbered sections side by side at the top level
// ("1 Introduction to Psychology", "1.1 What Is Psychology?", "1.2 History of Psychology", then
// "Key Terms", "Summary"): read that way, the chapter would be its opening page alone. The chapter
// holds its sections and the end-of-chapter material after them, one level down.
import type { DocumentSection } from '../../store';
import { isReviewApparatusHeading } from '../lines/blockTests';
import { CHAPTER_HEADING } from './headingPatterns';

const DOTTED_NUMBER = /^(\d{1,2})\.\d{1,2}(?!\d)/u;

function chapterNumber(title: string): number | undefined {
  const match = CHAPTER_HEADING.exec(title.replace(/\s+/gu, ' ').trim());
  return match ? Number(match[2]) : undefined;
}

function sectionOfChapter(title: string): number | undefined {
  const match = DOTTED_NUMBER.exec(title.trim());
  return match ? Number(match[1]) : undefined;
}

/**
 * The sections with every top-level run of "N.m" sections (and the end-of-chapter material that
 * follows them) placed under the top-level chapter numbered N just before them: they and the
 * entries beneath them go one level deeper, and the chapter runs to the end of the last of them.
 * Sections are otherwise returned as they are, in the same order and with the same ids.
 */
export function nestNumberedSections(sections: readonly DocumentSection[]): DocumentSection[] {
  const result = [...sections];
  for (let index = 0; index < result.length; index += 1) {
    const chapter = result[index]!;
    const number = chapter.depth === 0 ? chapterNumber(chapter.title) : undefined;
    if (number === undefined) continue;
    let end = index + 1;
    let firstTaken: number | undefined;
    let pageEnd = chapter.pageEnd;
    while (end < result.length) {
      const entry = result[end]!;
      if (entry.depth === 0) {
        const ownSection = sectionOfChapter(entry.title) === number;
        const closing = firstTaken !== undefined && isReviewApparatusHeading(entry.title);
        if ((!ownSection && !closing) || entry.pageStart < chapter.pageStart) break;
        firstTaken ??= end;
      }
      pageEnd = Math.max(pageEnd, entry.pageEnd);
      end += 1;
    }
    if (firstTaken === undefined) continue;
    // The chapter's own entries before its first section keep their level.
    for (let taken = firstTaken; taken < end; taken += 1) result[taken] = { ...result[taken]!, depth: result[taken]!.depth + 1 };
    result[index] = { ...chapter, pageEnd };
    index = end - 1;
  }
  return result;
}
