import type { DocumentSection } from '../../store';
import {
  isChapterLikeTitle,
  isDebrisTitle,
  isFrontOrBackMatterTitle,
  isPartLikeTitle,
} from './outlineTitles';
import { buildDocumentSections, fillAndFilterEntries, type OutlineEntry, type PlacedEntry } from './sectionBuilder';

/**
 * Choosing the outline layer that holds the book's chapters: front and back matter pruned,
 * part roots flattened, debris roots lifted, and top levels dropped until the roots look like
 * chapters.
 */

const SMALL_ROOT_SHARE = 0.03;
const PART_ROOT_SHARE = 0.1;
const MAX_IMPLICIT_PART_ROOTS = 8;
const MIN_FLATTENED_CHILDREN = 3;
const DOMINANT_ROOT_SHARE = 0.8;
const MAX_ROOTS_FOR_DOMINANCE = 5;
const DEBRIS_ROOT_SHARE = 0.4;
const LAYER_TRIES = 3;
const MIN_LAYER_ROOTS = 3;
const MIN_LAYER_SPAN = 0.6;

interface RootSummary {
  position: number;
  title: string;
  firstPage: number;
  lastPage: number;
  children: number;
  chapterLikeChildren: number;
}

function summariseRoots(entries: readonly PlacedEntry[], pageCount: number): RootSummary[] {
  const roots: RootSummary[] = [];
  entries.forEach((entry, position) => {
    if (entry.depth === 0) {
      roots.push({
        position,
        title: entry.title,
        firstPage: entry.pageIndex,
        lastPage: pageCount - 1,
        children: 0,
        chapterLikeChildren: 0,
      });
    } else if (entry.depth === 1 && roots.length > 0) {
      const root = roots[roots.length - 1];
      root.children += 1;
      if (isChapterLikeTitle(entry.title)) root.chapterLikeChildren += 1;
    }
  });
  for (let i = 0; i + 1 < roots.length; i += 1) {
    roots[i].lastPage = Math.max(roots[i].firstPage, roots[i + 1].firstPage - 1);
  }
  return roots;
}

function share(root: RootSummary, pageCount: number): number {
  return (root.lastPage - root.firstPage + 1) / pageCount;
}

/** The position after a root's own entries: the next root, or the end of the list. */
function rootEnd(entries: readonly OutlineEntry[], position: number): number {
  let end = position + 1;
  while (end < entries.length && entries[end].depth !== 0) end += 1;
  return end;
}

function pruneFrontAndBackMatter(entries: PlacedEntry[], pageCount: number): PlacedEntry[] {
  const roots = summariseRoots(entries, pageCount);
  if (roots.length === 0) return entries;
  const firstLarge = roots.findIndex((root) => share(root, pageCount) > SMALL_ROOT_SHARE);
  const pruned = new Set<number>();
  roots.forEach((root, index) => {
    const smallLeader =
      firstLarge > 0 &&
      index < firstLarge &&
      root.children === 0 &&
      !isChapterLikeTitle(root.title) &&
      !isPartLikeTitle(root.title);
    if (isFrontOrBackMatterTitle(root.title) || smallLeader) pruned.add(root.position);
  });
  if (pruned.size === 0 || pruned.size === roots.length) return entries;
  const result: PlacedEntry[] = [];
  for (let i = 0; i < entries.length; ) {
    if (pruned.has(i)) {
      i = rootEnd(entries, i);
      continue;
    }
    result.push(entries[i]);
    i += 1;
  }
  return result;
}

function flattenPartRoots(entries: PlacedEntry[], pageCount: number): PlacedEntry[] {
  const roots = summariseRoots(entries, pageCount);
  if (roots.length === 0) return entries;
  let partRoots = roots.filter((root) => root.children > 0 && isPartLikeTitle(root.title));
  if (partRoots.length === 0) {
    const allAreParts =
      roots.length <= MAX_IMPLICIT_PART_ROOTS &&
      roots.every(
        (root) =>
          share(root, pageCount) > PART_ROOT_SHARE &&
          root.children > 0 &&
          !isChapterLikeTitle(root.title) &&
          !isDebrisTitle(root.title) &&
          root.chapterLikeChildren >= root.children / 2,
      );
    if (allAreParts) partRoots = roots;
  }
  const childCount = partRoots.reduce((sum, root) => sum + root.children, 0);
  if (partRoots.length === 0 || childCount < MIN_FLATTENED_CHILDREN) return entries;
  const flattened = new Set(partRoots.map((root) => root.position));
  const result: PlacedEntry[] = [];
  let lifting = false;
  entries.forEach((entry, position) => {
    if (entry.depth === 0) {
      lifting = flattened.has(position);
      if (!lifting) result.push(entry);
      return;
    }
    result.push(lifting ? { ...entry, depth: entry.depth - 1 } : entry);
  });
  return result;
}

/** Fill and filter, prune front and back matter, flatten part roots, prune again. */
export function normaliseOutlineRoots(entries: readonly OutlineEntry[], pageCount: number): PlacedEntry[] {
  if (pageCount <= 0) return [];
  const filtered = fillAndFilterEntries(entries, pageCount);
  const pruned = pruneFrontAndBackMatter(filtered, pageCount);
  return pruneFrontAndBackMatter(flattenPartRoots(pruned, pageCount), pageCount);
}

/**
 * Whether sections look like a usable outline: roots exist, are not mostly debris, and are not
 * one root holding nearly the whole book beside single pages.
 */
export function isUsefulDocumentOutline(sections: readonly DocumentSection[], pageCount: number): boolean {
  const roots = sections.filter((section) => section.depth === 0);
  if (roots.length === 0 || pageCount <= 0) return false;
  const debris = roots.filter((root) => isDebrisTitle(root.title)).length;
  if (debris >= Math.max(2, Math.ceil(DEBRIS_ROOT_SHARE * roots.length))) return false;
  const lengths = roots.map((root) => root.pageEnd - root.pageStart + 1);
  const longest = lengths.reduce((a, b) => Math.max(a, b), 0);
  const singlePages = lengths.filter((length) => length === 1).length;
  return !(
    roots.length <= MAX_ROOTS_FOR_DOMINANCE &&
    longest / pageCount >= DOMINANT_ROOT_SHARE &&
    singlePages >= roots.length - 2
  );
}

/**
 * Removes debris roots and lifts their entries one level; the first entry under a removed root
 * inherits its page when it has none.
 */
export function pruneArtifactRoots(entries: readonly OutlineEntry[]): OutlineEntry[] {
  const result: OutlineEntry[] = [];
  let lifting = false;
  let inherited: number | null = null;
  for (const entry of entries) {
    if (entry.depth === 0) {
      lifting = isDebrisTitle(entry.title);
      inherited = lifting ? entry.pageIndex : null;
      if (!lifting) result.push(entry);
      continue;
    }
    if (!lifting) {
      result.push(entry);
      continue;
    }
    result.push({ ...entry, depth: entry.depth - 1, pageIndex: entry.pageIndex ?? inherited });
    inherited = null;
  }
  return result;
}

function dropTopLevel(entries: readonly OutlineEntry[]): OutlineEntry[] {
  return entries.filter((entry) => entry.depth > 0).map((entry) => ({ ...entry, depth: entry.depth - 1 }));
}

function rootsSpan(sections: readonly DocumentSection[], pageCount: number): { roots: number; span: number } {
  const starts = sections.filter((section) => section.depth === 0).map((section) => section.pageStart);
  if (starts.length === 0) return { roots: 0, span: 0 };
  const last = starts.reduce((a, b) => Math.max(a, b));
  const first = starts.reduce((a, b) => Math.min(a, b));
  return { roots: starts.length, span: (last - first + 1) / pageCount };
}

/** The outline's sections at the first layer that looks like the book's chapters, or none. */
export function selectUsefulOutlineLayer(
  entries: readonly OutlineEntry[],
  documentId: string,
  pageCount: number,
): DocumentSection[] {
  if (pageCount <= 0 || entries.length === 0) return [];
  const direct = buildDocumentSections(normaliseOutlineRoots(entries, pageCount), documentId, pageCount);
  if (isUsefulDocumentOutline(direct, pageCount)) return direct;
  let current = pruneArtifactRoots(entries);
  for (let attempt = 0; attempt < LAYER_TRIES; attempt += 1) {
    const sections = buildDocumentSections(normaliseOutlineRoots(current, pageCount), documentId, pageCount);
    const { roots, span } = rootsSpan(sections, pageCount);
    if (roots >= MIN_LAYER_ROOTS && isUsefulDocumentOutline(sections, pageCount) && span >= MIN_LAYER_SPAN) {
      return sections;
    }
    current = dropTopLevel(current);
    if (current.length === 0) break;
  }
  return [];
}
