// What the read-aloud sheet reads: the ready sections of the chapter window, in page order, with
// the reader's own correction in place of the model's text.
import type { EvidenceReference, TargetLanguage, UserOverride } from '../../store';
import type { ChapterPageState } from '../../translation';
import { translationOverrideState, translationOverrideTarget } from '../../translation';

export interface ShellReadAloudParagraph {
  [field: string]: unknown;
  id: string;
  text: string;
  label: string;
  evidence: EvidenceReference | undefined;
}

const speechLanguages: Readonly<Record<string, string>> = { 'zh-TW': 'zh-TW', 'zh-CN': 'zh-CN', en: 'en-US', ja: 'ja-JP' };

/** The speech language of the target language: "zh-TW", "zh-CN", "en-US" or "ja-JP". */
export function speechLanguage(target: TargetLanguage): string {
  return speechLanguages[target] ?? 'zh-TW';
}

export function readAloudParagraphs(
  pages: readonly ChapterPageState[],
  overrides: readonly UserOverride[],
  documentHash: string,
  language: TargetLanguage,
): ShellReadAloudParagraph[] {
  return [...pages]
    .filter((page) => page.status === 'ready' && page.response)
    .sort((a, b) => a.pageIndex - b.pageIndex)
    .flatMap((page) =>
      page.response!.sections.map((section, index) => {
        const target = translationOverrideTarget(page.pageIndex, index, page.response!, language);
        const correction = target ? translationOverrideState(overrides, documentHash, target).revision?.value : undefined;
        return {
          id: `${page.pageIndex}:${index}`,
          text: correction ?? section.body,
          label: `譯文 · 第 ${page.pageIndex + 1} 頁`,
          evidence: section.evidence[0],
        };
      }),
    );
}
