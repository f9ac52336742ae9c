// The paragraph list of the read-aloud sheet is shown 30 at a time.

export const paragraphsPerGroup = 30;

/** The range of a group as the reader sees it: "31–60 / 61 段". */
export function groupRangeLabel(group: number, total: number): string {
  const first = group * paragraphsPerGroup + 1;
  const last = Math.min(total, (group + 1) * paragraphsPerGroup);
  return `${first}–${last} / ${total} 段`;
}
