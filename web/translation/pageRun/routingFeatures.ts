import type { ContentBlock, ContentType, RoutingTextFeatures } from '../../store';

/**
 * Text features of a run of blocks (counts of kinds, characters, numbers and discourse markers)
 * and the content type they suggest.
 */

export const contentTypeMinScore = 3;
export const contentTypeMinPerThousandChars = 0.8;
export const tableCaptionComparisonBonus = 2;

export const numericTokenPattern = /\d+(?:[.,]\d+)?\s*(?:%|mg|kg|mcg|µg|mmol\/?L?|mmHg|mL|IU|倍|歲|年|週|天|次)?/giu;

type MarkerKind = keyof RoutingTextFeatures['markerCounts'];

const markerPatterns: ReadonlyArray<[MarkerKind, RegExp]> = [
  ['comparison', /\bvs\.?\b|\bversus\b|compared\s+(?:with|to)|\bcomparison\b|\bdifference\s+between\b|相比|比較|差異|鑑別/giu],
  ['mechanism', /\bdue\s+to\b|\bresults?\s+in\b|\bleads?\s+to\b|\bcaused?\s+by\b|\bmechanism\b|\bpathway\b|\bcascade\b|導致|引起|造成|機轉|機制/giu],
  ['criteria', /diagnostic\s+criteri(?:a|on)|\bcutoff\b|\bthreshold\b|\bdefined\s+as\b|診斷標準|判定標準|切點|定義為|[≥≤]\s*\d/giu],
  ['procedure', /\bsteps?\s+\d|\bprocedure\b|\btechnique\b|首先|接著|步驟|依序/giu],
];

/**
 * Any of the markers: most blocks name none, and one search for all of them leaves those blocks
 * without the four counting searches.
 */
const anyMarker = new RegExp(markerPatterns.map(([, pattern]) => `(?:${pattern.source})`).join('|'), 'iu');

const FIGURE_OR_TABLE_CAPTION = /^(figure|fig\.|table)\s*\d/iu;
const TABLE_CAPTION = /^table\s*\d/iu;

function matchCount(text: string, pattern: RegExp): number {
  return text.match(pattern)?.length ?? 0;
}

function withDerived(features: Omit<RoutingTextFeatures, 'numericDensity' | 'averageParagraphChars'>): RoutingTextFeatures {
  const paragraphs = features.kindCounts.paragraph;
  return {
    ...features,
    numericDensity: features.totalChars > 0 ? (features.numericTokenCount * 100) / features.totalChars : 0,
    averageParagraphChars: paragraphs > 0 ? features.paragraphCharSum / paragraphs : 0,
  };
}

export function emptyRoutingFeatures(): RoutingTextFeatures {
  return withDerived({
    blockCount: 0,
    totalChars: 0,
    kindCounts: { heading: 0, paragraph: 0, caption: 0, table: 0, figure: 0, footnote: 0 },
    hasTableOrCaption: false,
    paragraphCharSum: 0,
    numericTokenCount: 0,
    markerCounts: { comparison: 0, mechanism: 0, criteria: 0, procedure: 0 },
  });
}

export function extractRoutingFeatures(blocks: ReadonlyArray<Pick<ContentBlock, 'kind' | 'text'>>): RoutingTextFeatures {
  const features = emptyRoutingFeatures();
  let hasTable = false;
  for (const block of blocks) {
    const text = block.text.trim();
    features.blockCount += 1;
    features.kindCounts[block.kind] += 1;
    features.totalChars += text.length;
    if (block.kind === 'paragraph') features.paragraphCharSum += text.length;
    if (block.kind === 'table' || block.kind === 'caption' || FIGURE_OR_TABLE_CAPTION.test(text)) {
      features.hasTableOrCaption = true;
    }
    if (block.kind === 'table' || TABLE_CAPTION.test(text)) hasTable = true;
    features.numericTokenCount += matchCount(text, numericTokenPattern);
    if (anyMarker.test(text)) for (const [kind, pattern] of markerPatterns) features.markerCounts[kind] += matchCount(text, pattern);
  }
  if (hasTable) features.markerCounts.comparison += tableCaptionComparisonBonus;
  return withDerived(features);
}

export function mergeRoutingFeatures(a: RoutingTextFeatures, b: RoutingTextFeatures): RoutingTextFeatures {
  return withDerived({
    blockCount: a.blockCount + b.blockCount,
    totalChars: a.totalChars + b.totalChars,
    kindCounts: {
      heading: a.kindCounts.heading + b.kindCounts.heading,
      paragraph: a.kindCounts.paragraph + b.kindCounts.paragraph,
      caption: a.kindCounts.caption + b.kindCounts.caption,
      table: a.kindCounts.table + b.kindCounts.table,
      figure: a.kindCounts.figure + b.kindCounts.figure,
      footnote: a.kindCounts.footnote + b.kindCounts.footnote,
    },
    hasTableOrCaption: a.hasTableOrCaption || b.hasTableOrCaption,
    paragraphCharSum: a.paragraphCharSum + b.paragraphCharSum,
    numericTokenCount: a.numericTokenCount + b.numericTokenCount,
    markerCounts: {
      comparison: a.markerCounts.comparison + b.markerCounts.comparison,
      mechanism: a.markerCounts.mechanism + b.markerCounts.mechanism,
      criteria: a.markerCounts.criteria + b.markerCounts.criteria,
      procedure: a.markerCounts.procedure + b.markerCounts.procedure,
    },
  });
}

/** The marker kind that is frequent enough in absolute and relative terms, else "narrative". */
export function classifyContentType(features: RoutingTextFeatures): ContentType {
  if (features.totalChars <= 0) return 'narrative';
  let best: ContentType = 'narrative';
  let bestCount = 0;
  for (const [kind] of markerPatterns) {
    const count = features.markerCounts[kind];
    if (count <= bestCount) continue;
    const perThousand = (count * 1000) / features.totalChars;
    if (count >= contentTypeMinScore && perThousand >= contentTypeMinPerThousandChars) {
      best = kind;
      bestCount = count;
    }
  }
  return best;
}

/** Study units a section of p paragraphs is likely to give: max(1, round(p / 5)), 0 without paragraphs. */
export function estimateUnits(features: RoutingTextFeatures, targetUnitParagraphs = 5): number {
  const paragraphs = features.kindCounts.paragraph;
  return paragraphs === 0 ? 0 : Math.max(1, Math.round(paragraphs / targetUnitParagraphs));
}
