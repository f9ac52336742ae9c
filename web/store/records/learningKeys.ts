import { hashText } from './hashes';
import type { CheckpointIdentity, LearningResponse } from './learningSchemas';
import { defaultTargetLanguage, type AcademicDomain, type TargetLanguage } from './schemas';

/**
 * Keys that name cached learning results, chapter checkpoints and chapter
 * translation targets. Cached results are keyed by content, never by page:
 * block ids, page numbers and the source language do not enter a key.
 */

export type GlossaryMap = Readonly<Record<string, string>> | ReadonlyMap<string, string>;

export interface LearningCacheKeyInputs {
  blocks: ReadonlyArray<{ text: string }>;
  mode: string;
  scopeLabel: string;
  question?: string;
  modelId: string;
  promptVersion: string;
  targetLanguage?: TargetLanguage;
  glossary?: GlossaryMap;
  domain?: AcademicDomain;
}

function glossaryEntries(glossary: GlossaryMap | undefined): [string, string][] {
  if (!glossary) return [];
  const entries: [string, string][] =
    glossary instanceof Map ? [...glossary.entries()] : Object.entries(glossary as Record<string, string>);
  // Plain UTF-16 code-unit order, so "B" sorts before "a".
  return entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

/** SHA-256 hex of the compact JSON of the request's content-bearing inputs. */
export function learningCacheKey(inputs: LearningCacheKeyInputs): string {
  const parts: unknown[] = [
    inputs.blocks.map((block) => block.text),
    inputs.mode,
    inputs.scopeLabel,
    inputs.question ?? '',
    inputs.modelId,
    inputs.promptVersion,
    defaultTargetLanguage(inputs.targetLanguage),
  ];
  const glossary = glossaryEntries(inputs.glossary);
  if (glossary.length > 0) parts.push(glossary);
  if (inputs.domain && inputs.domain !== 'general') parts.push(['domain', inputs.domain]);
  return hashText(JSON.stringify(parts));
}

/** The key a chapter checkpoint is stored under. */
export function chapterCheckpointKey(identity: CheckpointIdentity): string {
  const { documentId, documentHash, targetKey, requestVersion } = identity;
  return learningCacheKey({
    blocks: [{ text: JSON.stringify([documentId, documentHash, targetKey, requestVersion]) }],
    mode: 'translate',
    scopeLabel: 'chapter-checkpoint',
    modelId: 'reader-checkpoint',
    promptVersion: requestVersion,
  });
}

export function isVerifiedResponse(response: Pick<LearningResponse, 'verificationStatus'>): boolean {
  return response.verificationStatus === 'verified';
}

/** A response without sections counts as no result. */
export function hasResponseSections(response: Pick<LearningResponse, 'sections'> | null | undefined): boolean {
  return !!response && Array.isArray(response.sections) && response.sections.length > 0;
}

/** Target key of window `windowIndex` (from 0) of a section: the section id, then "#w1", "#w2"... */
export function chapterWindowKey(sectionId: string, windowIndex: number): string {
  return windowIndex === 0 ? sectionId : `${sectionId}#w${windowIndex}`;
}

/** Target key of a run of pages outside every section (0-based, inclusive). */
export function pageRunKey(firstPage: number, lastPage: number): string {
  return `pages-${firstPage}-${lastPage}`;
}

/**
 * Target key of an opening page of a chapter window: the window's first
 * opening page without `pageIndex`, any other one with it.
 */
export function openingTargetKey(windowKey: string, pageIndex?: number): string {
  return pageIndex === undefined ? `${windowKey}#opening` : `${windowKey}#opening#p${pageIndex}`;
}

/** The chapter a target key belongs to: the key cut before its last "#w". */
export function chapterKeyOfTarget(key: string): string {
  const cut = key.lastIndexOf('#w');
  return cut < 0 ? key : key.slice(0, cut);
}
