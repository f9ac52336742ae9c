// The one check for a JSON object: what a parsed answer, event or request body must be before its
// fields are read.

export type PlainRecord = Record<string, unknown>;

/** Whether `value` is an object with fields (not null, not a list). */
export function isRecord(value: unknown): value is PlainRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
