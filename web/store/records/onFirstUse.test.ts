import { describe, expect, test, vi } from 'vitest';
import { z } from 'zod';
import { onFirstUse } from './onFirstUse';

const point = () =>
  z
    .object({ x: z.number().min(0), label: z.string().trim().min(1).optional() })
    .superRefine((value, ctx) => {
      if (value.x > 9) ctx.addIssue({ code: 'custom', message: 'x too far', path: ['x'] });
    });
const colour = () => z.enum(['red', 'green']);

/** What a schema gives back for a value, success or failure, as plain data. */
function outcome(schema: z.ZodType, value: unknown) {
  const result = schema.safeParse(value);
  return result.success ? { data: result.data } : { issues: result.error.issues };
}

describe('onFirstUse', () => {
  test('builds nothing until the schema is first read, then builds it once', () => {
    const build = vi.fn(point);
    const schema = onFirstUse(build);
    const holder = onFirstUse(() => z.object({ at: schema }));
    expect(build).not.toHaveBeenCalled();
    expect(holder.parse({ at: { x: 1 } })).toEqual({ at: { x: 1 } });
    expect(schema.parse({ x: 2 })).toEqual({ x: 2 });
    expect(schema.safeParse({ x: -1 }).success).toBe(false);
    expect(build).toHaveBeenCalledTimes(1);
  });

  // Each row uses the schema in one way a record module does, once with the schema built at once
  // and once through onFirstUse: the two must not differ in any value or issue.
  test.each<[string, (p: z.ZodType<unknown>) => z.ZodType, unknown[]]>([
    ['on its own', (p) => p, [{ x: 1, label: '  a ', extra: true }, { x: 12 }, { x: -1, label: ' ' }, 'text']],
    ['as a field', (p) => z.object({ at: p, n: z.int() }), [{ at: { x: 3 }, n: 1 }, { at: { x: 10 }, n: 1.5 }, {}]],
    ['in a list', (p) => z.array(p).min(1), [[{ x: 1 }, { x: 2 }], [{ x: 1 }, { x: 11 }], []]],
    ['optional', (p) => z.object({ at: p.optional() }), [{}, { at: { x: 1 } }, { at: { x: 99 } }]],
  ])('parses the same as the schema built at once: %s', (_, use, values) => {
    const eager = use(point());
    const deferred = use(onFirstUse(point));
    for (const value of values) expect(outcome(deferred, value)).toEqual(outcome(eager, value));
  });

  test('keeps the schema kind, its fields and its derived schemas', () => {
    const schema = onFirstUse(point);
    const colours = onFirstUse(colour);
    expect(schema).toBeInstanceOf(z.ZodType);
    expect(colours).toBeInstanceOf(z.ZodEnum);
    expect(colours.options).toEqual(['red', 'green']);
    expect(colours.exclude(['red']).safeParse('red').success).toBe(false);
    const plain = onFirstUse(() => z.object({ a: z.string(), b: z.number() }));
    expect(plain.pick({ a: true }).parse({ a: 'x', b: 1 })).toEqual({ a: 'x' });
    expect(plain.extend({ c: z.boolean() }).parse({ a: 'x', b: 1, c: true })).toEqual({ a: 'x', b: 1, c: true });
  });
});
