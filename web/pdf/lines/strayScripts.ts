/**
 * Mathematics raises a superscript higher where a subscript stands under it (B with 1,2 over 1,39),
 * so the small run reaches above its line's type and the line builder, taking fragments by top,
 * starts a line of its own with it. Such a run is put back on the line it belongs to: a line set in
 * larger type whose band holds the run's middle, where the run stands close after the run it is set
 * on, over no run of the line's own type, and the line goes on after it or holds the script set
 * under it.
 */

export interface ScriptBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** A line with the vertical extent of its own type (its tallest run). */
export interface ScriptLine extends ScriptBox {
  bandTop: number;
  bandBottom: number;
}

export interface StrayScriptReading<T extends ScriptLine, F extends ScriptBox> {
  fragments(line: T): readonly F[];
  /** Puts the script's runs on the line. */
  merge(line: T, script: T): void;
}

/** A script is set at most this share of its line's type. */
const SCRIPT_SHARE = 0.85;
/** At least this share of the script's height lies within the line's band. */
const MIN_INSIDE_SHARE = 0.5;
/** Runs may touch or overlap the script by this share of its height. */
const TOUCH_SHARE = 0.25;
/** The run a script is set on ends at most this many heights of the line's type before it. */
const MAX_BASE_GAP_SHARE = 0.5;
/** At most this many lines on either side of a script (in order of top) are looked at. */
const MAX_LOOKED_AT = 16;

function bandHeight(line: ScriptLine): number {
  return line.bandBottom - line.bandTop;
}

function bandMiddle(line: ScriptLine): number {
  return (line.bandTop + line.bandBottom) / 2;
}

/** Whether the script stands in the line's type, between two of its runs and over none of its own type. */
function standsInLine<T extends ScriptLine, F extends ScriptBox>(line: T, script: T, reading: StrayScriptReading<T, F>): boolean {
  const size = bandHeight(line);
  const scriptSize = bandHeight(script);
  if (!(scriptSize > 0) || scriptSize > SCRIPT_SHARE * size) return false;
  const middle = bandMiddle(script);
  if (middle <= line.bandTop || middle >= line.bandBottom) return false;
  if (Math.min(line.bandBottom, script.bandBottom) - Math.max(line.bandTop, script.bandTop) < MIN_INSIDE_SHARE * scriptSize) return false;
  const touch = TOUCH_SHARE * scriptSize;
  let base = false;
  let held = false;
  for (const fragment of reading.fragments(line)) {
    const overlap = Math.min(fragment.right, script.right) - Math.max(fragment.left, script.left);
    const lineType = fragment.bottom - fragment.top > SCRIPT_SHARE * size;
    if (lineType && overlap > touch) return false;
    if (fragment.right <= script.left + touch && script.left - fragment.right <= MAX_BASE_GAP_SHARE * size) base = true;
    // The line goes on after the script, or holds the script set under it.
    if (fragment.left >= script.right - touch || (!lineType && overlap > touch)) held = true;
  }
  return base && held;
}

/**
 * The lines (in order of top, then left) with each small run that was made a line of its own put
 * on the line it is set in; the lines taken in are left out and the lines stay in order of top.
 */
export function withStrayScriptsPlaced<T extends ScriptLine, F extends ScriptBox>(
  lines: readonly T[],
  reading: StrayScriptReading<T, F>,
): T[] {
  const placed = new Set<T>();
  // The height of the tallest type of any line, or more: a run set larger than a script of it is
  // no script, and most lines of a page are settled by that alone.
  let tallest = -Infinity;
  for (let index = 0; index < lines.length; index += 1) tallest = Math.max(tallest, bandHeight(lines[index]));
  lines.forEach((script, index) => {
    if (bandHeight(script) > SCRIPT_SHARE * tallest) return;
    const middle = bandMiddle(script);
    let best: T | undefined;
    let bestDistance = Infinity;
    const from = Math.max(0, index - MAX_LOOKED_AT);
    const to = Math.min(lines.length - 1, index + MAX_LOOKED_AT);
    for (let at = from; at <= to; at += 1) {
      const line = lines[at];
      if (at === index || placed.has(line) || line.top > middle) continue;
      const distance = Math.abs(bandMiddle(line) - middle);
      if (distance < bestDistance && standsInLine(line, script, reading)) {
        best = line;
        bestDistance = distance;
      }
    }
    if (!best) return;
    reading.merge(best, script);
    placed.add(script);
    tallest = Math.max(tallest, bandHeight(best));
  });
  if (placed.size === 0) return [...lines];
  return lines.filter((line) => !placed.has(line)).sort((a, b) => a.top - b.top || a.left - b.left);
}
