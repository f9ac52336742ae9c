// The unit tests' setup file. Every `console.error` and `console.warn` goes through here: a
// message the running test declared with `expectConsoleMessage` is dropped, any other is printed
// and fails the test (or, printed between tests, the file).
import { afterAll, afterEach, beforeEach } from 'vitest';
import { consoleText, enterTest, isExpectedConsoleMessage, leaveTest, type ConsoleLevel } from './expectedConsole';

const unexpected: string[] = [];

for (const level of ['error', 'warn'] as const satisfies readonly ConsoleLevel[]) {
  const print = console[level].bind(console);
  console[level] = (...args: unknown[]) => {
    const message = consoleText(args);
    if (isExpectedConsoleMessage(level, message)) return;
    unexpected.push(`console.${level}: ${message}`);
    print(...args);
  };
}

function failOnUnexpected(where: string): void {
  if (unexpected.length === 0) return;
  const messages = unexpected.splice(0);
  throw new Error(
    `${where} logged ${messages.length} unexpected message${messages.length === 1 ? '' : 's'}; declare an expected one with expectConsoleMessage (web/testing/expectedConsole.ts):\n${messages.join('\n')}`,
  );
}

beforeEach(() => {
  failOnUnexpected('The code run before this test');
  enterTest();
});

afterEach(() => {
  leaveTest();
  failOnUnexpected('This test');
});

afterAll(() => {
  failOnUnexpected('This file, between its tests,');
});
