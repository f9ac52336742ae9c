// Keeps a run of prepared reading text justified by letter spacing where the engine cannot justify
// Chinese itself (measureLines): the run is set unjustified, read, then set with its layout; again
// whenever its block changes size for another reason than its own setting. Reading a layout is slow
// in that engine, so a run is read only once it comes within a screen of the view; until then it
// stays unjustified, which moves nothing but its characters within their lines.
import { useLayoutEffect, useState, type RefObject } from 'react';
import type { LineLayout } from './lineSpreads';
import { lineBlock, measureLayout, spreadsHold, spreadsLines } from './measureLines';

/** The layout of a text: measured, or none (set unjustified) when it could not be kept. */
interface Measured {
  text: string;
  layout: LineLayout | null;
}

/** One observer for many elements, each with its own listeners. */
function sharedObserver<Entry extends { target: Element }>(create: (deliver: (entries: Entry[]) => void) => { observe(target: Element): void; unobserve(target: Element): void }) {
  const listeners = new Map<Element, Set<(entry: Entry) => void>>();
  let observer: ReturnType<typeof create> | undefined;
  return (target: Element, listener: (entry: Entry) => void): (() => void) => {
    observer ??= create((entries) => {
      for (const entry of entries) for (const each of listeners.get(entry.target) ?? []) each(entry);
    });
    let own = listeners.get(target);
    if (!own) {
      own = new Set();
      listeners.set(target, own);
      observer.observe(target);
    }
    own.add(listener);
    return () => {
      own.delete(listener);
      if (own.size > 0) return;
      listeners.delete(target);
      observer?.unobserve(target);
    };
  };
}

const watchSize = sharedObserver<ResizeObserverEntry>((deliver) => new ResizeObserver(deliver));
const watchNearness = sharedObserver<IntersectionObserverEntry>(
  (deliver) => new IntersectionObserver(deliver, { rootMargin: '100% 0px' }),
);

const sizeOf = (block: Element) => {
  const rect = block.getBoundingClientRect();
  return `${rect.width}×${rect.height}`;
};

const isNear = (run: Element) => {
  const rect = run.getBoundingClientRect();
  return rect.bottom > -window.innerHeight && rect.top < 2 * window.innerHeight;
};

/**
 * The layout the run under `ref` holding `text` is set with; undefined while it is set unjustified to
 * be read, and always where the run is not justified by letter spacing.
 */
export function useLineLayout(ref: RefObject<HTMLElement | null>, text: string): LineLayout | undefined {
  const [measured, setMeasured] = useState<Measured>();
  const [near, setNear] = useState(false);
  const current = measured?.text === text ? measured : undefined;

  useLayoutEffect(() => {
    const run = ref.current;
    if (!run || typeof ResizeObserver === 'undefined' || typeof IntersectionObserver === 'undefined') return undefined;
    let live = true;
    let stop: (() => void) | undefined;
    const watch = () => {
      if (!live || !spreadsLines(run)) return;
      setNear(isNear(run));
      stop = watchNearness(run, (entry) => setNear(entry.isIntersecting));
    };
    // A sheet draws its content into a layer that joins the page only after its content is set
    // up: a run there has no style to read yet, and is looked at once the layer has joined.
    if (run.isConnected) watch();
    else queueMicrotask(watch);
    return () => {
      live = false;
      stop?.();
    };
  }, [ref]);

  useLayoutEffect(() => {
    const run = ref.current;
    if (!run || current || !near) return;
    setMeasured({ text, layout: measureLayout(run, text) ?? null });
  }, [ref, text, current, near]);

  useLayoutEffect(() => {
    const run = ref.current;
    if (!run || !current) return undefined;
    const block = lineBlock(run);
    if (!block) return undefined;
    if (current.layout && !spreadsHold(run)) {
      setMeasured({ ...current, layout: null });
      return undefined;
    }
    // Read again when the block changes size: a new width, or other text on its lines that moved.
    const size = sizeOf(block);
    return watchSize(block, () => {
      if (sizeOf(block) !== size) setMeasured(undefined);
    });
  }, [ref, current]);

  return current?.layout ?? undefined;
}
