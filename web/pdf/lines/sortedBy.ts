/**
 * The items in the order `compare` gives, as a stable sort leaves them: the list itself where its
 * items stand in that order already, as a page's lines and a line's fragments mostly do, so that
 * no copy is made and sorted for nothing. The list returned is not to be changed.
 */
export function sortedBy<T>(items: readonly T[], compare: (a: T, b: T) => number): readonly T[] {
  for (let index = 1; index < items.length; index += 1) {
    if (compare(items[index - 1], items[index]) > 0) return [...items].sort(compare);
  }
  return items;
}
