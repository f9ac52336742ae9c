/**
 * Mathematics sets a superscript over a subscript on one letter (A with 1,2 over 1,39). Read in
 * order of left, their characters would interleave ("A11,,239"); each script is read as a run of its
 * own instead, the upper one first, one after the other. Only runs set smaller than the line's type
 * and holding letters, digits or signs are scripts: a logo's raised letter kerned under its
 * neighbour (the A of LaTeX) or dots stacked over a letter into a symbol stay as they are.
 */

import type { TextBox } from './pageTextLines';

export interface ScriptFragment extends TextBox {
  text: string;
}

/** Runs on one baseline that touch or overlap by this share of their height are one run. */
const TOUCH_SHARE = 0.25;
/** A script is set at most this share of the line's type size. */
const SCRIPT_SHARE = 0.85;
/** A script holds a letter, a digit or a sign of mathematics (a dot or an accent is no script). */
const SCRIPT_CHARACTER = /[\p{L}\p{N}\p{Sm}]/u;
/** A gap wider than this share of the height inside a run is a space, as between the line's fragments. */
const SPACE_SHARE = 0.08;
/** A fragment is matched with the runs of this many fragments before it at most. */
const RUNS_LOOKED_AT = 8;

function height(box: ScriptFragment): number {
  return box.bottom - box.top;
}

function tolerance(a: ScriptFragment, b: ScriptFragment): number {
  return TOUCH_SHARE * Math.min(height(a), height(b));
}

/**
 * Whether `later` (not left of `earlier`) starts over `earlier` on another baseline, both set
 * smaller than the line's type `size`: two scripts stacked.
 */
export function isStackedOver(earlier: ScriptFragment, later: ScriptFragment, size: number): boolean {
  const within = tolerance(earlier, later);
  return (
    later.left < earlier.right - within &&
    Math.abs(later.bottom - earlier.bottom) > within &&
    Math.max(height(earlier), height(later)) <= SCRIPT_SHARE * size &&
    SCRIPT_CHARACTER.test(earlier.text) &&
    SCRIPT_CHARACTER.test(later.text)
  );
}

function joined<F extends ScriptFragment>(run: readonly F[]): F {
  let text = run[0].text;
  for (let index = 1; index < run.length; index += 1) {
    const gap = run[index].left - run[index - 1].right;
    text += (gap > SPACE_SHARE * height(run[index]) ? ' ' : '') + run[index].text;
  }
  const box = { left: run[0].left, top: Math.min(...run.map((f) => f.top)), right: run.at(-1)!.right, bottom: Math.max(...run.map((f) => f.bottom)) };
  return { ...run[0], ...box, text };
}

/**
 * The line's fragments (in order of left) as they are read: where scripts are stacked, each run of
 * touching fragments on one baseline is one fragment, and the runs follow in order of left, the
 * upper first. A line without stacked runs is given back as it is.
 */
export function withStackedScriptsInTurn<F extends ScriptFragment>(byLeft: readonly F[], size: number): readonly F[] {
  if (!byLeft.some((fragment, index) => index > 0 && isStackedOver(byLeft[index - 1], fragment, size))) return byLeft;
  const runs: F[][] = [];
  for (const fragment of byLeft) {
    let run: F[] | undefined;
    for (let index = runs.length - 1; index >= Math.max(0, runs.length - RUNS_LOOKED_AT) && !run; index -= 1) {
      const last = runs[index].at(-1)!;
      const within = tolerance(last, fragment);
      if (Math.abs(last.bottom - fragment.bottom) <= within && Math.abs(fragment.left - last.right) <= within) run = runs[index];
    }
    if (run) run.push(fragment);
    else runs.push([fragment]);
  }
  return runs.map(joined).sort((a, b) => a.left - b.left || a.top - b.top);
}
