import { z } from 'zod';

/**
 * The value kinds every record is built from. Each one both checks and
 * normalises: labels and trimmed texts are stored trimmed, lists marked
 * "empty if missing" come back as an empty list when absent.
 */

/**
 * A kind made on its first call and handed out again on every later one: a schema never changes
 * once made (a further check or wrapper makes a new one), so every field can use the same one.
 */
function shared<T>(make: () => T): () => T {
  let made: T | undefined;
  return () => (made ??= make());
}

/** UUID text, versions 1 to 8 with the RFC variant, plus the nil and (lower-case) max identifiers. */
export const uuid = shared(() => z.uuid());

export const hashMessage = 'Expected a lowercase SHA-256 hash';

/** 64 lower-case hexadecimal digits of SHA-256. */
export const hash = shared(() => z.string().regex(/^[0-9a-f]{64}$/, hashMessage));

/** ISO 8601 date-time with a zone ("Z" or +HH:MM / -HH:MM); seconds and fraction optional. */
export const time = shared(() => z.iso.datetime({ offset: true }));

/** Trimmed text with at least one character left. */
export const label = shared(() => z.string().trim().min(1));

/** Trimmed text that may end up empty. */
export const trimmed = shared(() => z.string().trim());

/** Any text, stored as given; may be empty. */
export const text = shared(() => z.string());

/** Whole number of 0 or more (a safe integer). */
export const count = shared(() => z.int().min(0));

/** Whole number of 1 or more. */
export const positive = shared(() => z.int().min(1));

/** Any number from 0 to 1 inclusive. */
export const fraction = shared(() => z.number().min(0).max(1));

/** A list that is filled in as an empty list when absent. */
export const listOrEmpty = <T extends z.ZodType>(element: T) =>
  z.array(element).default(() => []);

/** A text-keyed map whose keys and values are trimmed and must not end up empty. */
export const labelMap = shared(() => z.record(label(), label()));
