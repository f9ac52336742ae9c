// Personal corrections of a book: a term's rendering or a translated passage, each remembering the
// model text it replaced so that a later change of the model's text shows as a conflict.
import {
  compareNewestFirst,
  hashText,
  type GlossaryTerm,
  type LearningResponse,
  type UserOverride,
} from '../../store';

/** A glossary term as shown and sent, with the reader's override applied. */
export interface AppliedGlossaryTerm extends GlossaryTerm {
  /** The model's rendering, whatever the reader chose. */
  modelTargetTerm: string;
  personalOverride?: UserOverride;
  /** The override was made against another model rendering. */
  personalConflict: boolean;
}

export interface GlossaryOverrideTarget {
  targetKey: string;
  modelTargetTerm: string;
  baseHash: string;
}

export interface TranslationOverrideTarget {
  targetKey: string;
  pageIndex: number;
  modelText: string;
  baseHash: string;
  language: string;
}

export interface TranslationOverrideState {
  revision?: UserOverride;
  conflict: boolean;
}

type TermLike = GlossaryTerm & { modelTargetTerm?: string };

export function glossaryOverrideKey(termId: string): string {
  return `glossary:${termId}`;
}

export function glossaryOverrideTarget(term: TermLike): GlossaryOverrideTarget {
  const modelTargetTerm = term.modelTargetTerm ?? term.targetTerm;
  const base = {
    sourceTerm: term.sourceTerm,
    targetTerm: modelTargetTerm,
    definition: term.definition ?? null,
    domain: term.domain ?? null,
    sourceBlockIds: term.sourceBlockIds,
  };
  return { targetKey: glossaryOverrideKey(term.termId), modelTargetTerm, baseHash: hashText(JSON.stringify(base)) };
}

function codeUnitOrder(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * The target of section `sectionIndex` of a page's response: keyed by language, page, section and
 * the section's evidence, so that new evidence makes a new target. Nothing for a missing section.
 */
export function translationOverrideTarget(
  pageIndex: number,
  sectionIndex: number,
  response: Pick<LearningResponse, 'sections'>,
  language: string,
): TranslationOverrideTarget | undefined {
  const section = response.sections[sectionIndex];
  if (!section) return undefined;
  const evidence = section.evidence
    .map((reference) => JSON.stringify([reference.blockId, reference.excerpt]))
    .sort(codeUnitOrder);
  return {
    targetKey: `translation:${language}:${pageIndex}:${sectionIndex}:${hashText(`[${evidence.join(',')}]`)}`,
    pageIndex,
    modelText: section.body,
    baseHash: hashText(section.body),
    language,
  };
}

/** The latest glossary override of the term (saved against this content hash, when given). */
export function latestGlossaryOverride(
  term: TermLike,
  overrides: readonly UserOverride[],
  documentHash?: string,
): UserOverride | undefined {
  const targetKey = glossaryOverrideKey(term.termId);
  let latest: UserOverride | undefined;
  for (const override of overrides) {
    if (override.kind !== 'glossary' || override.documentId !== term.documentId || override.targetKey !== targetKey) {
      continue;
    }
    if (documentHash !== undefined && override.baseDocumentHash !== documentHash) continue;
    if (latest === undefined || compareNewestFirst(override.updatedAt, latest.updatedAt) < 0) latest = override;
  }
  return latest;
}

/** The terms with the reader's renderings in force (in memory only). */
export function applyGlossaryOverrides(
  terms: readonly TermLike[],
  overrides: readonly UserOverride[],
  documentHash?: string,
): AppliedGlossaryTerm[] {
  return terms.map((term) => {
    const target = glossaryOverrideTarget(term);
    const override = latestGlossaryOverride(term, overrides, documentHash);
    const { personalOverride: _previous, ...stored } = term as AppliedGlossaryTerm;
    return {
      ...stored,
      targetTerm: override ? override.value : target.modelTargetTerm,
      modelTargetTerm: target.modelTargetTerm,
      ...(override ? { personalOverride: override } : {}),
      personalConflict: override !== undefined && override.baseHash !== target.baseHash,
    };
  });
}

/** The reader's edit of a passage in force for this book, and whether the model text changed since. */
export function translationOverrideState(
  overrides: readonly UserOverride[],
  documentHash: string,
  target: Pick<TranslationOverrideTarget, 'targetKey' | 'baseHash'>,
): TranslationOverrideState {
  const revision = overrides.find(
    (override) =>
      override.kind === 'translation' &&
      override.baseDocumentHash === documentHash &&
      override.targetKey === target.targetKey,
  );
  return revision ? { revision, conflict: revision.baseHash !== target.baseHash } : { conflict: false };
}

export interface PassageEdit {
  documentId: string;
  documentHash: string;
  target: TranslationOverrideTarget;
  revision?: UserOverride;
  value: string;
  now?: string;
}

/** The record that stores a passage edit; saving again against new model text takes the new base. */
export function passageOverrideRecord({ documentId, documentHash, target, revision, value, now }: PassageEdit): UserOverride {
  const time = now ?? new Date().toISOString();
  return {
    overrideId: revision?.overrideId ?? crypto.randomUUID(),
    documentId,
    kind: 'translation',
    targetKey: target.targetKey,
    baseDocumentHash: documentHash,
    baseHash: target.baseHash,
    value: value.trim(),
    pageIndex: target.pageIndex,
    language: target.language,
    createdAt: revision?.createdAt ?? time,
    updatedAt: time,
  };
}

export interface TermEdit {
  term: TermLike;
  documentHash: string;
  revision?: UserOverride;
  value: string;
  now?: string;
}

/** The record that stores a term edit against the term's current model rendering. */
export function termOverrideRecord({ term, documentHash, revision, value, now }: TermEdit): UserOverride {
  const time = now ?? new Date().toISOString();
  const target = glossaryOverrideTarget(term);
  return {
    overrideId: revision?.overrideId ?? crypto.randomUUID(),
    documentId: term.documentId,
    kind: 'glossary',
    targetKey: target.targetKey,
    baseDocumentHash: documentHash,
    baseHash: target.baseHash,
    value: value.trim(),
    createdAt: revision?.createdAt ?? time,
    updatedAt: time,
  };
}
