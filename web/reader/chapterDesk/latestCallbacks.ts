// Callbacks handed on under the same identity for as long as a component lives, each calling the
// latest one it was given: a child compared by its properties (a flow page) keeps its markup when a
// parent renders again with new functions of the same meaning, as on every keystroke of a search.

type Callback = (...args: never[]) => unknown;
type Callbacks = Record<string, Callback | undefined>;

/**
 * A forwarder: give it the current callbacks on every render and it returns an object of stable
 * functions that call them. A callback that is not given stays absent, since a child may show an
 * action only when it is given; the object itself is the same while the same callbacks are given.
 */
export function latestCallbacks<T extends Callbacks>(): (given: T) => T {
  let latest: T | undefined;
  const forwards = new Map<string, Callback>();
  let handed: T | undefined;
  const forward = (key: string): Callback => {
    let made = forwards.get(key);
    if (!made) {
      made = (...args: never[]) => (latest?.[key] as Callback | undefined)?.(...args);
      forwards.set(key, made);
    }
    return made;
  };
  return (given) => {
    latest = given;
    const keys = Object.keys(given);
    const next = Object.fromEntries(keys.map((key) => [key, given[key] ? forward(key) : undefined])) as T;
    const same = handed !== undefined && Object.keys(handed).length === keys.length && keys.every((key) => handed?.[key] === next[key]);
    if (!same) handed = next;
    return handed as T;
  };
}
