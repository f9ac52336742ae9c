/**
 * The median used by every page-analysis heuristic: the element at index floor(n / 2) of the
 * ascending sort, so the upper middle value for an even count. An empty list gives `empty`.
 */
export function median(values: readonly number[], empty = 0): number {
  if (values.length === 0) return empty;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
