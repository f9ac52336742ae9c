// A unit test fails when it logs an error or a warning it did not declare: a message nobody
// expected is a fault of the code (or of the test's fixtures) that would otherwise scroll by
// unread. `consoleGuard.ts`, the unit tests' setup file, holds the console; a test declares what it
// expects with `expectConsoleMessage`.
import { format } from 'node:util';

export type ConsoleLevel = 'error' | 'warn';

interface Expectation {
  level: ConsoleLevel;
  pattern: RegExp | string;
  /** Declared inside a test (or a `beforeEach`): forgotten when that test ends. */
  testScoped: boolean;
}

const expectations: Expectation[] = [];
let inTest = false;

/**
 * Declares that `console[level]` may print a message matching `pattern` (a regular expression, or a
 * text the message contains). Called in a test or a `beforeEach`, it holds for that test; called at
 * a file's top level or in a `beforeAll`, for the whole file. A declared message is not printed.
 *
 *   expectConsoleMessage('warn', '[glossary] the book glossary was not saved');
 */
export function expectConsoleMessage(level: ConsoleLevel, pattern: RegExp | string): void {
  expectations.push({ level, pattern, testScoped: inTest });
}

/** Whether a message printed at `level` was declared. */
export function isExpectedConsoleMessage(level: ConsoleLevel, message: string): boolean {
  return expectations.some(
    (expectation) =>
      expectation.level === level &&
      (typeof expectation.pattern === 'string' ? message.includes(expectation.pattern) : expectation.pattern.test(message)),
  );
}

/** The text `console` would print for these arguments. */
export const consoleText = (args: unknown[]): string => format(...args);

export function enterTest(): void {
  inTest = true;
}

export function leaveTest(): void {
  inTest = false;
  for (let i = expectations.length - 1; i >= 0; i -= 1) if (expectations[i].testScoped) expectations.splice(i, 1);
}
