import { isRecord } from '../../store';
import { SourceResearchValidationError } from './researchErrors';
import type { ResearchPassage, ResearchSource } from './sourceComparison';

/** One end of a relation: a passage of a source. */
export interface RelationEnd {
  sourceId: string;
  passageId: string;
}

/** The reader's own text about how two passages relate. */
export interface ConceptRelation {
  id: string;
  from: RelationEnd;
  to: RelationEnd;
  label: string;
}

export const relationLabelLimit = 200;

function invalid(code: SourceResearchValidationError['code'], message: string): never {
  throw new SourceResearchValidationError(code, message);
}

function isFilled(value: unknown): value is string {
  return typeof value === 'string' && value.trim().length > 0;
}

function hasEnd(value: unknown): value is RelationEnd {
  return isRecord(value) && isFilled(value.sourceId) && isFilled(value.passageId);
}

/** The passage an end names among the sources, if they hold it. */
export function findPassage(sources: readonly ResearchSource[], end: RelationEnd): ResearchPassage | undefined {
  return sources.find((source) => source.id === end.sourceId)?.passages.find((passage) => passage.id === end.passageId);
}

/** The relation with its label trimmed, once both ends are distinct passages the sources hold. */
export function validateConceptRelation(relation: unknown, sources: readonly ResearchSource[]): ConceptRelation {
  if (!isRecord(relation) || !isFilled(relation.id) || !hasEnd(relation.from) || !hasEnd(relation.to)) {
    invalid('relation-provenance', '概念連結缺少可核對的來源定位。');
  }
  const label = typeof relation.label === 'string' ? relation.label.trim() : '';
  if (!label) invalid('relation-empty', '請寫下這兩段之間的關係。');
  if (label.length > relationLabelLimit) invalid('relation-too-long', '概念連結最多 200 個字，請縮短後再試。');
  const { from, to } = relation;
  if (from.sourceId === to.sourceId && from.passageId === to.passageId) {
    invalid('relation-duplicate-node', '請選取兩段不同的原文。');
  }
  if (!findPassage(sources, from) || !findPassage(sources, to)) {
    invalid('relation-provenance', '概念連結的原文已無法在目前來源中核對。');
  }
  return {
    id: relation.id,
    from: { sourceId: from.sourceId, passageId: from.passageId },
    to: { sourceId: to.sourceId, passageId: to.passageId },
    label,
  };
}

function relationId(): string {
  if (typeof globalThis.crypto?.randomUUID === 'function') return globalThis.crypto.randomUUID();
  const digits = Array.from(globalThis.crypto.getRandomValues(new Uint8Array(6)), (byte) => byte.toString(16).padStart(2, '0'));
  return `00000000-0000-4000-8000-${digits.join('')}`;
}

/** A new relation between two passages, with a random id. */
export function createConceptRelation(
  from: RelationEnd,
  to: RelationEnd,
  label: string,
  sources: readonly ResearchSource[],
): ConceptRelation {
  return validateConceptRelation({ id: relationId(), from, to, label }, sources);
}
