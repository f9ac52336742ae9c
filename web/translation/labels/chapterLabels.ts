// Which sections count as chapters, their labels (第 … 章), Chinese titles for English section
// titles, and the figures of the book structure panel.
import type { PageUsage } from '../../api';
import type { BookMap, DocumentSection } from '../../store';
import { isPlaceholderOutlineTitle } from '../../pdf';

const zeroWidth = /[\u200B-\u200D\uFEFF]/gu;

/** The title as the matter tests compare it: no zero-width characters, collapsed, trailing punctuation cut, lower-case. */
export function normalizeSectionTitle(title: string): string {
  return title
    .replace(zeroWidth, '')
    .replace(/\s+/gu, ' ')
    .trim()
    .replace(/[\s.:,;–—-]+$/u, '')
    .trim()
    .toLowerCase();
}

const frontMatter =
  /^(?:acknowledg(?:e)?ments?|contents?|contributors?|about the editors?|foreword|preface|copyright|title(?: page)?|index)$/iu;

const backMatter = [
  /^references?$/u,
  /^bibliography$/u,
  /^further readings?$/u,
  /^solutions?(?: to .+)?$/u,
  /^answers?(?: key)?$/u,
  /^answer keys?$/u,
  /^(?:author|subject|name)? ?index(?:es)?$/u,
  /^glossary(?: of terms)?$/u,
  /^appendix(?:es|ices)?\b/u,
  /^appendices$/u,
  /^credits?$/u,
  /^about the (?:authors?|editors?|contributors?)$/u,
  /^notes$/u,
  /^參考(?:文獻|資料|書目)$/u,
  /^延伸閱讀$/u,
  /^索引$/u,
  /^附錄/u,
  /^詞彙表$/u,
  /^名詞(?:解釋|對照|對照表)$/u,
  /^解答$/u,
  /^註釋$/u,
];

export function isFrontMatterTitle(title: string): boolean {
  return frontMatter.test(normalizeSectionTitle(title));
}

export function isBackMatterTitle(title: string): boolean {
  const normalized = normalizeSectionTitle(title);
  return backMatter.some((pattern) => pattern.test(normalized));
}

const chapterNumber = /^(?:chapter|part|unit|section)?\s*(\d{1,2})(?:\.\d{1,2})?\s*[:.\-–—]?\s+(?=\p{L})/iu;

/** The chapter number a title starts with ("3 Renal physiology", "Chapter 3: …", "3.1 …"), above 0. */
export function parseChapterNumber(title: string): number | undefined {
  const match = chapterNumber.exec(title.replace(/\s+/gu, ' ').trim());
  if (!match) return undefined;
  const value = Number(match[1]);
  return value > 0 ? value : undefined;
}

const titleDictionary: ReadonlyMap<string, string> = new Map([
  ['introduction', '前言'],
  ['risk stratification', '風險分層'],
  ['clinical pathway', '臨床照護路徑'],
  ['management and monitoring', '治療與監測'],
  ['other lipid targets', '其他血脂目標'],
  ['summary', '總結'],
  ['how to best confirm diagnosis before starting treatment', '治療前如何確認診斷'],
  ['intralesional steroids: when and how to inject?', '病灶內類固醇：注射時機與方法'],
  ['topical immunotherapy: step by step', '局部免疫療法：逐步操作'],
  ['regenerative treatments: microneedling and prp', '再生治療：微針與 PRP'],
  ['laser and light-based therapies in the treatment of hair loss', '落髮的雷射與光能治療'],
  ['what you need to know about hair transplantation', '植髮的臨床要點'],
  ['role of oral supplements: when and how to choose', '口服營養補充品：適應時機與選擇'],
  ['androgenetic alopecia: clinical treatment', '雄性禿的臨床治療'],
  ['alopecia areata: clinical treatment', '圓禿的臨床治療'],
  ['telogen effluvium', '休止期落髮'],
  ['scarring alopecias', '瘢痕性禿髮'],
  ['seborrheic dermatitis', '脂漏性皮膚炎'],
  ['scalp psoriasis', '頭皮乾癬'],
  ['infections and infestations', '感染與寄生蟲疾病'],
  ['scalp itch treatment', '頭皮搔癢的治療'],
  ['treatment in children', '兒童治療'],
  ['how to select a good shampoo and conditioner', '洗髮精與潤髮產品的選擇'],
  ['camouflage, extensions, and electrical devices to improve hair volume', '改善髮量的遮飾、接髮與電器工具'],
  ['hair straightening and hair dyes: facts and controversies', '燙直與染髮：實證與爭議'],
  ['how to evaluate treatment response in hair diseases', '毛髮疾病的治療反應評估'],
  ['most common patient hair questions and answers', '常見毛髮問題與解答'],
  ['new drugs for alopecias', '禿髮的新興藥物'],
  ['trichoscopy', '毛髮鏡檢查'],
  ['how to perform trichoscopy?', '毛髮鏡檢查方法'],
  ['devices', '檢查儀器'],
  ['the exam', '檢查流程'],
  ['tips', '實務要點'],
  ['trichoscopy-guided biopsy', '毛髮鏡導引切片'],
  ['trichogram', '拔髮檢查'],
]);

const slideOrPage = /^(?:slide|page)\s+\d+$/iu;

/** The top-level sections that are chapters: not "Slide 3" or "Page 4", not front matter. */
export function chapterLevelSections(sections: readonly DocumentSection[]): DocumentSection[] {
  return sections.filter(
    (section) => section.depth === 0 && !slideOrPage.test(section.title.trim()) && !isFrontMatterTitle(section.title),
  );
}

const dottedNumber = /^(?:section\s+)?(\d{1,2})\.(\d{1,2})(?!\.?\d)\s*[:.\-–—]?\s+(?=\p{L})/iu;

/** The section number a title starts with ("1.2 History of Psychology" gives "1.2"), or nothing. */
export function parseSectionNumber(title: string): string | undefined {
  const match = dottedNumber.exec(title.replace(/\s+/gu, ' ').trim());
  if (!match || Number(match[1]) === 0) return undefined;
  return `${Number(match[1])}.${Number(match[2])}`;
}

/**
 * One label per title: none for back matter; with any numbered title, "第 n 章" for the numbered
 * ones only, and "第 n.m 節" for a title numbered as a section of a chapter (a book whose outline
 * lists a chapter and its sections side by side); otherwise the titles that are not back matter
 * counted from 1.
 */
export function chapterLabels(titles: readonly string[]): string[] {
  if (titles.some((title) => parseChapterNumber(title) !== undefined)) {
    return titles.map((title) => {
      if (isBackMatterTitle(title)) return '';
      const section = parseSectionNumber(title);
      if (section !== undefined) return `第 ${section} 節`;
      const number = parseChapterNumber(title);
      return number === undefined ? '' : `第 ${number} 章`;
    });
  }
  let counted = 0;
  return titles.map((title) => (isBackMatterTitle(title) ? '' : `第 ${(counted += 1)} 章`));
}

/** Whether a label names a section of a chapter ("第 1.2 節") rather than a chapter. */
export function isSectionLabel(label: string): boolean {
  return label.endsWith('節');
}

/** The chapters among the labels; sections and unlabelled entries are not counted. */
export function countChapters(titles: readonly string[]): number {
  return chapterLabels(titles).filter((label) => label !== '' && !isSectionLabel(label)).length;
}

/**
 * The number an entry shows in a list of chapters: "—" without a label, the section's own
 * number ("1.2") for a section, else the chapter's printed number (its position without one)
 * with two digits ("03").
 */
export function chapterNumberText(title: string, label: string, position: number): string {
  if (label === '') return '—';
  if (isSectionLabel(label)) return parseSectionNumber(title) ?? label;
  return String(parseChapterNumber(title) ?? position + 1).padStart(2, '0');
}

/**
 * A title as it stands beside its entry's number ("01", "1.2"): without that same number at its
 * start, so that a translated "1 研究方法" beside "01" reads "研究方法". A title that starts with
 * another number, or with nothing after the number, is kept whole.
 */
export function titleBesideNumber(title: string, numberText: string): string {
  const collapsed = title.replace(/\s+/gu, ' ').trim();
  const section = dottedNumber.exec(collapsed);
  const chapter = section ? undefined : chapterNumber.exec(collapsed);
  const same = section
    ? `${Number(section[1])}.${Number(section[2])}` === numberText
    : chapter != null && Number(chapter[1]) === Number(numberText);
  const rest = same ? collapsed.slice((section ?? chapter)![0].length).trim() : '';
  return rest === '' ? title : rest;
}

/**
 * The label of the entry after the current one, for the button that moves on to it: its own
 * label, else the position's chapter number when the book counts its chapters by position.
 */
export function nextEntryWords(label: string): { lead: string; fallback: string } {
  if (label === '') return { lead: '接著讀：', fallback: '' };
  return { lead: isSectionLabel(label) ? '下一節：' : '下一章：', fallback: label };
}

export interface BilingualTitle {
  primary: string;
  secondary?: string;
}

const han = /\p{Script=Han}/u;
const leadingChapter = /^chapter\s+\d+\s*[:.\-–—]\s*/iu;

/** A Chinese title for an English one (from the built-in titles, else the fallback) with the English beneath. */
export function bilingualTitle(title: string, fallback: string): BilingualTitle {
  if (han.test(title)) return { primary: title };
  let rest = title.replace(leadingChapter, '');
  const numbered = chapterNumber.exec(rest.replace(/\s+/gu, ' ').trim());
  if (numbered) rest = rest.replace(/\s+/gu, ' ').trim().slice(numbered[0].length);
  rest = rest.trim();
  const known = titleDictionary.get(rest.toLowerCase());
  if (known) return { primary: known, secondary: rest };
  if (fallback.trim() !== '') return { primary: fallback, secondary: rest };
  return { primary: rest === '' ? title : rest };
}

export function chapterDisplayTitle(title: string): string {
  return bilingualTitle(title, '').primary;
}

export interface LabelledSection {
  section: DocumentSection;
  label: string;
}

/** The first three chapters with a title that says something, each with its chapter label. */
export function coreScopeSections(sections: readonly DocumentSection[]): LabelledSection[] {
  const chapters = chapterLevelSections(sections);
  const labels = chapterLabels(chapters.map((section) => section.title));
  return chapters
    .map((section, index) => ({ section, label: labels[index] }))
    .filter(({ section }) => !isPlaceholderOutlineTitle(section.title))
    .slice(0, 3);
}

/** Where a freshly opened book starts: the first chapter, else the first top-level section, else the first section. */
export function firstChapterSection(sections: readonly DocumentSection[]): DocumentSection | undefined {
  return chapterLevelSections(sections)[0] ?? sections.find((section) => section.depth === 0) ?? sections[0];
}

export interface BookMapView {
  map: BookMap | undefined;
  progress: number;
  complete: boolean;
}

export interface BookStructureStats {
  chapterCount: number;
  estimatedUnits: number;
  visualCount: number;
  progressPercent: number;
}

export function bookStructureStats(sections: readonly DocumentSection[], bookMap: BookMapView | undefined): BookStructureStats {
  const mapSections = bookMap?.map?.sections ?? [];
  return {
    chapterCount: countChapters(chapterLevelSections(sections).map((section) => section.title)),
    estimatedUnits: mapSections.reduce((sum, stats) => sum + stats.estimatedUnits, 0),
    visualCount: mapSections.reduce((sum, { features: { kindCounts } }) => sum + kindCounts.figure + kindCounts.caption + kindCounts.table, 0),
    progressPercent: bookMap?.complete ? 100 : Math.round((bookMap?.progress ?? 0) * 100),
  };
}

const lowPagesThreshold = 20;

/** "本月還可翻譯 n 頁" when fewer than 20 pages of the month's allowance remain. */
export function remainingPagesHint(usage: PageUsage | null | undefined): string | undefined {
  if (!usage || usage.remaining >= lowPagesThreshold) return undefined;
  return `本月還可翻譯 ${usage.remaining} 頁`;
}
