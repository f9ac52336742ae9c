// The passages of an immersive page: which heading, text, term list and figures each shows, the
// reader's correction in force, and the source it rests on.
import type { PageFigure } from '../../pdf';
import type { LearningResponse, UserOverride } from '../../store';
import { translationOverrideState, translationOverrideTarget, type TranslationOverrideTarget } from '../../translation';
import type { ReadingSource } from '../selection/readingMarkup';
import { endTrimmed, isCaptionDuplicate, isHeadingEcho, parseKeyTermList, stripLeadingHeading, type KeyTerm } from './passageComparison';

export interface ImmersivePassage {
  sectionIndex: number;
  heading: string | undefined;
  terms: KeyTerm[] | undefined;
  text: string | undefined;
  headingOnly: boolean;
  /** The reader's correction is shown; `conflict` when the model's text changed since. */
  edited: boolean;
  conflict: boolean;
  target: TranslationOverrideTarget | undefined;
  figures: PageFigure[];
  sources: ReadingSource[];
  /** The paragraph texts (else excerpts) of the evidence, one per line. */
  sourceText: string;
  sourcePage: number;
  firstBlockId: string | undefined;
}

export interface PassageInputs {
  pageIndex: number;
  response: Pick<LearningResponse, 'sections'>;
  chapterTitle: string | null | undefined;
  captions: readonly string[];
  userOverrides: readonly UserOverride[];
  documentHash: string | undefined;
  translationLanguage: string;
  figuresBySection: ReadonlyMap<number, PageFigure[]>;
  paragraphTexts: ReadonlyMap<string, string>;
}

/** A section number ("3", "4.", "3.2") says nothing a heading should show. */
const SECTION_NUMBER = /^\d+(?:\.\d+)*\.?$/u;
/** Heading-only passages that merely mark the page's structure. */
const STRUCTURE_HEADING = /^(?:章節大綱|導論|\d+(?:\.\d+)+\s)/u;

export function immersivePassages(inputs: PassageInputs): ImmersivePassage[] {
  const { pageIndex, response, captions, paragraphTexts } = inputs;
  const chapterTitle = inputs.chapterTitle?.trim();
  const passages: ImmersivePassage[] = [];
  const structureDropped = new Set<number>();
  for (const [sectionIndex, section] of response.sections.entries()) {
    const { heading, body, evidence } = section;
    const trimmedHeading = heading.trim();
    const terms = parseKeyTermList(body);
    const headingShown =
      !terms &&
      trimmedHeading !== '' &&
      !SECTION_NUMBER.test(trimmedHeading) &&
      !isHeadingEcho(body, heading) &&
      !isCaptionDuplicate(heading, captions) &&
      trimmedHeading !== chapterTitle;
    const target = translationOverrideTarget(pageIndex, sectionIndex, response, inputs.translationLanguage);
    const { revision, conflict } = target
      ? translationOverrideState(inputs.userOverrides, inputs.documentHash ?? '', target)
      : { revision: undefined, conflict: false };
    const text = revision ? revision.value : headingShown ? stripLeadingHeading(body, heading) : body;
    const textShown = !terms && text.trim() !== '' && endTrimmed(body) !== endTrimmed(heading) && !isCaptionDuplicate(text, captions);
    const figures = inputs.figuresBySection.get(sectionIndex) ?? [];
    const headingOnly = !textShown && !terms && figures.length === 0;
    // A label for finding one's way with nothing under it (a caption shown with its figure) is no heading.
    if (headingOnly && section.navigationOnly) continue;
    if (headingOnly && STRUCTURE_HEADING.test(trimmedHeading)) {
      structureDropped.add(sectionIndex);
      continue;
    }
    // A heading the service answered with no body stands over nothing.
    if (headingOnly && body.trim() === '' && !revision) continue;
    if (!headingShown && !textShown && !terms && figures.length === 0) continue;
    const sources = evidence.map(({ pageIndex: page, blockId, excerpt }) => ({
      pageIndex: page,
      blockId,
      excerpt: paragraphTexts.get(blockId) ?? excerpt,
    }));
    passages.push({
      sectionIndex,
      heading: headingShown ? trimmedHeading : undefined,
      terms,
      text: textShown ? text : undefined,
      headingOnly,
      edited: revision !== undefined,
      conflict: revision !== undefined && conflict,
      target,
      figures,
      sources,
      sourceText: sources.map((source) => source.excerpt).join('\n'),
      sourcePage: evidence[0]?.pageIndex ?? pageIndex,
      firstBlockId: evidence[0]?.blockId,
    });
  }
  // A heading whose entries were all left out as structure ("本章大綱" over the opener's list of
  // sections) would stand empty: it goes with them.
  return withoutEmptyHeadings(passages.filter((passage) => !(passage.headingOnly && structureDropped.has(passage.sectionIndex + 1))));
}

/**
 * A heading is shown only with something under it: a heading-only passage followed on its page
 * by another heading-only passage heads nothing (an outline panel's heading over an empty list).
 * The page's last passage may head what the next page brings, and stays.
 */
function withoutEmptyHeadings(passages: ImmersivePassage[]): ImmersivePassage[] {
  return passages.filter((passage, index) => !passage.headingOnly || passages[index + 1]?.headingOnly !== true);
}
