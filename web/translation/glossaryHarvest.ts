// Terms found in translated passages: a Chinese term followed by its English source term in
// full-width parentheses, such as 腎小球過濾率（Glomerular filtration rate）.
import type { GlossaryTerm, LearningResponseSection } from '../store';
import { addGlossaryCandidates, type GlossaryCandidate, type NewTermFields } from './glossary';

const parentheticalTerm =
  /([\u4E00-\u9FFF][\u4E00-\u9FFF·、]{0,15})（([A-Za-z][A-Za-z0-9\-' .]{1,48}[A-Za-z0-9.])）/gu;

function* parentheticalCandidates(
  sections: ReadonlyArray<Pick<LearningResponseSection, 'body' | 'evidence'>>,
): Generator<GlossaryCandidate> {
  for (const section of sections) {
    const sourceBlockIds = [...new Set(section.evidence.map((evidence) => evidence.blockId))];
    for (const match of section.body.matchAll(parentheticalTerm)) {
      yield { term: match[2], rendering: match[1], sourceBlockIds };
    }
  }
}

/** Adds the plausible parenthetical pairs of the sections' bodies; nothing when none was added. */
export function harvestParentheticalTerms(
  documentId: string,
  sections: ReadonlyArray<Pick<LearningResponseSection, 'body' | 'evidence'>>,
  terms: readonly GlossaryTerm[],
  fields?: NewTermFields,
): GlossaryTerm[] | undefined {
  return addGlossaryCandidates(documentId, parentheticalCandidates(sections), terms, fields);
}
