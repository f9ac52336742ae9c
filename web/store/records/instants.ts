/**
 * Times that order records are compared as points in time, not as text:
 * "2024-05-01T10:00:00+08:00" is earlier than "2024-05-01T03:00:00Z".
 */

const isoTime = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/;

/**
 * Milliseconds since the epoch of an ISO 8601 date-time, keeping fractions of
 * any length; NaN for text that is no date.
 */
export function instantOf(time: string): number {
  const match = isoTime.exec(time);
  if (!match) return Date.parse(time);
  const [, year, month, day, hour, minute, second = '0', fraction = '', zone] = match;
  let offsetMinutes = 0;
  if (zone !== 'Z') {
    const sign = zone.startsWith('-') ? -1 : 1;
    offsetMinutes = sign * (Number(zone.slice(1, 3)) * 60 + Number(zone.slice(4, 6)));
  }
  const utc = Date.UTC(Number(year), Number(month) - 1, Number(day), Number(hour), Number(minute), Number(second));
  return utc - offsetMinutes * 60_000 + (fraction ? Number(`0${fraction}`) * 1000 : 0);
}

/** Orders times newest first; text that is no date sorts last. Equal instants compare as 0. */
export function compareNewestFirst(a: string, b: string): number {
  const left = instantOf(a);
  const right = instantOf(b);
  const leftValid = !Number.isNaN(left);
  const rightValid = !Number.isNaN(right);
  if (leftValid && rightValid) return right - left;
  if (leftValid === rightValid) return 0;
  return leftValid ? -1 : 1;
}
