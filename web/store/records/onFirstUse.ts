/**
 * A schema that is built the first time anything reads it, and then kept. Building a schema is
 * not free (every check and wrapper is an object of its own), and the front end declares far more
 * record schemas than a start needs: with each declared through here, a start builds only the ones
 * it actually uses.
 *
 * What comes back stands for the built schema everywhere: its methods, its fields, `instanceof`,
 * and inside other schemas. Its type is the built schema's type, so `z.infer` and `z.input` see
 * no difference.
 */
export function onFirstUse<T extends object>(build: () => T): T {
  let built: T | undefined;
  const schema = () => (built ??= build());
  return new Proxy({} as T, {
    get: (_, key) => Reflect.get(schema(), key),
    set: (_, key, value) => Reflect.set(schema(), key, value),
    has: (_, key) => Reflect.has(schema(), key),
    getPrototypeOf: () => Reflect.getPrototypeOf(schema()),
  });
}
