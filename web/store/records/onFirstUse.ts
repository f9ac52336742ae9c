/**
 * A schema that is built the first time anything reads it, and then kept. Building a schema is
 * not free (every check and wrapper is an object of its own), and the front end declares far more
 * record schemas than a start needs: with each declared through here, a start builds only the ones
 * it actually uses.
 *
 * What comes back stands for the built schema everywhere: its methods, its fields, `instanceof`,
 * and inside other schemas. Its type is the built schema's type, so `z.infer` and `z.input` see
 * no difference. It is a plain object whose prototype is, until the first read, a trap that builds
 * the schema, and from then on the schema itself: after the first read every read is an ordinary
 * property lookup, so parsing through it costs what parsing the schema costs.
 */
export function onFirstUse<T extends object>(build: () => T): T {
  const standIn = Object.create(
    new Proxy(
      {},
      {
        get: (_, key) => Reflect.get(built(), key, standIn),
        has: (_, key) => Reflect.has(built(), key),
      },
    ),
  ) as T;
  const built = () => {
    const schema = build();
    Object.setPrototypeOf(standIn, schema);
    return schema;
  };
  return standIn;
}
