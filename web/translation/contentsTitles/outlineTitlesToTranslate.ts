// The contents titles worth sending for translation: not Chinese already, with a letter in them,
// each section once, and within the service's request budget.
import { outlineTitleLimits, type DocumentSection, type OutlineTitle } from '../../store';

const han = /\p{Script=Han}/u;
const letter = /\p{L}/u;
// What one entry of the request may hold; a longer one would make the service refuse the whole list.
const maxIdLength = 200;
const maxTitleLength = 300;

export function collapsedTitle(title: string): string {
  return title.replace(/\s+/gu, ' ').trim();
}

/**
 * Walks the sections in order, leaves out titles and ids too long for one entry, and stops (without skipping ahead) at the title that would make the
 * request hold more than 400 titles or 24,000 characters.
 */
export function outlineTitlesToTranslate(sections: readonly Pick<DocumentSection, 'sectionId' | 'title'>[]): OutlineTitle[] {
  const taken = new Set<string>();
  const titles: OutlineTitle[] = [];
  let chars = 0;
  for (const section of sections) {
    const title = collapsedTitle(section.title);
    if (title === '' || taken.has(section.sectionId) || han.test(title) || !letter.test(title)) continue;
    if (title.length > maxTitleLength || section.sectionId.trim().length > maxIdLength) continue;
    if (titles.length + 1 > outlineTitleLimits.maxTitles || chars + title.length > outlineTitleLimits.maxChars) break;
    taken.add(section.sectionId);
    titles.push({ id: section.sectionId, title });
    chars += title.length;
  }
  return titles;
}
