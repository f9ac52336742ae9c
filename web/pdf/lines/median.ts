/**
 * The median used by every page-analysis heuristic: the element at index floor(n / 2) of the
 * ascending sort, so the upper middle value for an even count. An empty list gives `empty`.
 */
export function median(values: readonly number[], empty = 0): number {
  const count = values.length;
  if (count === 0) return empty;
  const middle = count >> 1;
  // The element is selected in place of a sort. Values that compare equal are then the same
  // number, except -0 and 0 (and NaN, which compares with nothing), which a sort leaves where
  // they stand: lists holding either are sorted, so that every list gives what it always gave.
  const kept = values.slice();
  for (let i = 0; i < count; i += 1) {
    const value = kept[i];
    if (value !== value || (value === 0 && 1 / value < 0)) return kept.sort((a, b) => a - b)[middle];
  }
  return selectInPlace(kept, middle);
}

/** The value that would stand at `index` if `values` were sorted ascending (Hoare's selection). */
function selectInPlace(values: number[], index: number): number {
  let low = 0;
  let high = values.length - 1;
  while (low < high) {
    const pivot = values[(low + high) >> 1];
    let i = low;
    let j = high;
    while (i <= j) {
      while (values[i] < pivot) i += 1;
      while (values[j] > pivot) j -= 1;
      if (i <= j) {
        const swapped = values[i];
        values[i] = values[j];
        values[j] = swapped;
        i += 1;
        j -= 1;
      }
    }
    if (index <= j) high = j;
    else if (index >= i) low = i;
    else break;
  }
  return values[index];
}
