import { validateConceptRelation, type ConceptRelation, type RelationEnd } from './conceptRelations';
import type { ResearchSource } from './sourceComparison';

/** The key of a passage in the sheet: the JSON text of [source id, passage id]. */
export function passageKey(end: RelationEnd): string {
  return JSON.stringify([end.sourceId, end.passageId]);
}

export function endOfKey(key: string): RelationEnd {
  const [sourceId, passageId] = JSON.parse(key) as [string, string];
  return { sourceId, passageId };
}

/** What the sheet watches of its sources: ids, titles and passage ids. */
export function sourcesKey(sources: readonly ResearchSource[]): string {
  return JSON.stringify(sources.map((source) => [source.id, source.title, source.passages.map((passage) => passage.id)]));
}

/** The initial choice: the ids that name a given source, at most the first 3. */
export function initialChoice(sources: readonly ResearchSource[], ids: readonly string[]): string[] {
  const known = new Set(sources.map((source) => source.id));
  return [...new Set(ids)].filter((id) => known.has(id)).slice(0, 3);
}

/** Chooses or unchooses a passage; a new one is added only while fewer than 2 are chosen. */
export function togglePassage(chosen: readonly string[], key: string): string[] {
  if (chosen.includes(key)) return chosen.filter((entry) => entry !== key);
  return chosen.length < 2 ? [...chosen, key] : [...chosen];
}

/** The relations that verify against the sources (the first of each id) and how many do not. */
export function listedRelations(
  relations: readonly ConceptRelation[],
  sources: readonly ResearchSource[],
): { relations: ConceptRelation[]; unverifiable: number } {
  const listed: ConceptRelation[] = [];
  const seen = new Set<string>();
  let unverifiable = 0;
  for (const relation of relations) {
    if (seen.has(relation.id)) continue;
    seen.add(relation.id);
    try {
      listed.push(validateConceptRelation(relation, sources));
    } catch {
      unverifiable += 1;
    }
  }
  return { relations: listed, unverifiable };
}

/** The button text of one end of a relation: the source's title and the passage's label. */
export function endLabel(end: RelationEnd, sources: readonly ResearchSource[]): string {
  const source = sources.find((entry) => entry.id === end.sourceId);
  const passage = source?.passages.find((entry) => entry.id === end.passageId);
  return `${source?.title ?? '來源'} · ${passage?.label ?? '原文段落'}`;
}
