// Terms found in translated passages: a Chinese term followed by its English source term in
// full-width parentheses, such as 腎小球過濾率（Glomerular filtration rate）. A transliterated name
// keeps its separator inside the term, written either "·" (U+00B7) or "‧" (U+2027, the form of
// Taiwan's punctuation standard): 約翰‧納許（John Nash）.
import type { GlossaryTerm, LearningResponseSection } from '../../store';
import { addGlossaryCandidates, type GlossaryCandidate, type NewTermFields } from './glossary';

const parentheticalTerm =
  /([\u4E00-\u9FFF][\u4E00-\u9FFF\u00B7\u2027、]{0,15})（([A-Za-z][A-Za-z0-9\-' .]{1,48}[A-Za-z0-9.])）/gu;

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
