import { comparableTitle, comparableText, type TocEntry } from './contentsEntries';

/**
 * Mapping printed page numbers to page indexes without page labels: the offset at which the
 * titles of several contents entries appear on the pages they point to.
 */

export interface NumberedTocEntry extends TocEntry {
  number: number;
}

const MIN_PROBE_TITLE = 6;
const MAX_PROBES = 4;
const MAX_OFFSET = 40;
const CONFIRMATIONS = 2;
const MIN_GROUP_PROBES = 3;

/** The trailing 1 to 4 digits of a printed label, or undefined. */
export function printedLabelNumber(label: string): number | undefined {
  const match = /(\d{1,4})$/u.exec(label);
  return match ? Number(match[1]) : undefined;
}

function isProbe(entry: NumberedTocEntry): boolean {
  return comparableTitle(entry.title).length >= MIN_PROBE_TITLE && entry.number >= 1;
}

/** Depth-0 entries first, then depth-1 entries; a group counts with at least 3 probe titles. */
export function offsetProbeGroups(entries: readonly NumberedTocEntry[]): NumberedTocEntry[][] {
  return [0, 1]
    .map((depth) => entries.filter((entry) => entry.depth === depth))
    .filter((group) => group.filter((entry) => comparableTitle(entry.title).length >= MIN_PROBE_TITLE).length >= MIN_GROUP_PROBES);
}

/**
 * The offset o (0 to 40) such that entry pages are number − 1 + o: a probe's title must appear on
 * its page and two more probes must confirm it; pages before `lowestPage` never count.
 */
export async function detectPrintedPageOffset(
  entries: readonly NumberedTocEntry[],
  pageCount: number,
  pageText: (pageIndex: number) => Promise<string>,
  lowestPage: number,
): Promise<number | undefined> {
  const probes = entries.filter(isProbe);
  const shows = async (entry: NumberedTocEntry, offset: number): Promise<boolean> => {
    const page = entry.number - 1 + offset;
    if (page < lowestPage || page >= pageCount) return false;
    return comparableText(await pageText(page)).includes(comparableTitle(entry.title));
  };
  for (const probe of probes.slice(0, MAX_PROBES)) {
    for (let offset = 0; offset <= MAX_OFFSET; offset += 1) {
      const page = probe.number - 1 + offset;
      if (page >= pageCount) break;
      if (!(await shows(probe, offset))) continue;
      let confirmed = 0;
      for (const other of probes) {
        if (other === probe) continue;
        if (await shows(other, offset)) confirmed += 1;
        if (confirmed >= CONFIRMATIONS) return offset;
      }
      break;
    }
  }
  return undefined;
}
