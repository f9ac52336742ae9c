// The left and right edges of the column a line is set in, found from the lines that start near
// it on its page: a two-column page has two measures, and a margin note or a wide figure label
// does not widen the text's own.
import type { ContentBlock } from '../../store';

/** Lines whose left edges lie this close together are taken to share a column. */
const COLUMN_REACH = 0.03;
const BUCKETS = 100;
/** How far past a line's start the lines that measure its column's right edge reach at least. */
const SPAN_BEYOND = 0.05;
/** Lines starting this close to a column's left edge stand at its margin, not at a paragraph's indent. */
const MARGIN_REACH = 0.008;
/** The share of a column's lines that reach its right edge at least. */
const RIGHT_QUANTILE = 0.75;
const LEFT_QUANTILE = 0.25;

export interface ColumnEdges {
  /** The column's left edge (the text's margin, not a paragraph's indent). */
  left: number;
  /** The column's right edge, which full lines reach. */
  right: number;
}

const bucketOf = (x: number) => Math.max(0, Math.min(BUCKETS, Math.round(x * BUCKETS)));

/**
 * Finds the column edges of lines on one page; each bucket of lefts is measured once. A column's
 * left edge comes from the lines that start near the line; its right edge from the lines that
 * start no further right and run on past it, so that an indented list measures against the
 * text around it and a column beside it does not count, and of those from the lines at the
 * column's margin where there are any.
 */
export class PageColumns {
  /** The lines' left and right edges, line by line. */
  private readonly lefts: Float64Array;
  private readonly rights: Float64Array;
  /** Room for the edges a measure is taken from. */
  private readonly taken: Float64Array;
  private readonly measured = new Map<number, ColumnEdges>();

  constructor(lines: readonly ContentBlock[]) {
    this.lefts = new Float64Array(lines.length);
    this.rights = new Float64Array(lines.length);
    this.taken = new Float64Array(lines.length);
    for (let index = 0; index < lines.length; index += 1) {
      const { rect } = lines[index];
      this.lefts[index] = rect.x;
      this.rights[index] = rect.x + rect.width;
    }
  }

  /** The edge that the given share of the first `count` taken edges lie below, in order of place. */
  private quantile(count: number, share: number): number {
    const sorted = this.taken.subarray(0, count).sort();
    return sorted[Math.min(count - 1, Math.floor(share * count))];
  }

  /** The edges of the column of a line that starts at `x`. */
  edgesAt(x: number): ColumnEdges {
    const bucket = bucketOf(x);
    const known = this.measured.get(bucket);
    if (known) return known;
    const { lefts, rights, taken } = this;
    let count = 0;
    for (let index = 0; index < lefts.length; index += 1) {
      if (Math.abs(lefts[index] - x) <= COLUMN_REACH) taken[count++] = lefts[index];
    }
    const left = count === 0 ? x : this.quantile(count, LEFT_QUANTILE);
    // The right edge is measured from the lines at the column's margin, which run on from the line
    // above: a paragraph's indented first line may stop short (a page of one-line comments); from
    // all the lines that reach past the line's start where none stands at the margin.
    const reaches = (index: number) => lefts[index] <= x + COLUMN_REACH && rights[index] >= x + SPAN_BEYOND;
    count = 0;
    for (let index = 0; index < lefts.length; index += 1) {
      if (reaches(index) && lefts[index] <= left + MARGIN_REACH) taken[count++] = rights[index];
    }
    if (count === 0) for (let index = 0; index < lefts.length; index += 1) if (reaches(index)) taken[count++] = rights[index];
    const edges = { left, right: count === 0 ? x : this.quantile(count, RIGHT_QUANTILE) };
    this.measured.set(bucket, edges);
    return edges;
  }
}
