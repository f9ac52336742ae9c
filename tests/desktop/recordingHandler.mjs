// A stand-in default handler for https, http, mailto and tel addresses that only writes down what
// it was asked to open, so a desktop test sees what the program handed to the system.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pollUntil } from './webdriver.mjs';

/**
 * Installs the handler below `workDir` (a fresh home) and returns the environment the program
 * needs to find it, and `opened()`: the addresses handed over so far, in order.
 */
export function installRecordingHandler(workDir) {
  const log = join(workDir, 'opened.txt');
  const recorder = join(workDir, 'record-address.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(recorder, 0o755);
  const applications = join(workDir, 'data', 'applications');
  mkdirSync(applications, { recursive: true });
  const types = ['x-scheme-handler/https', 'x-scheme-handler/http', 'x-scheme-handler/mailto', 'x-scheme-handler/tel'];
  writeFileSync(
    join(applications, 'recording-handler.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\nMimeType=${types.join(';')};\n`,
  );
  mkdirSync(join(workDir, 'config'), { recursive: true });
  writeFileSync(
    join(workDir, 'config', 'mimeapps.list'),
    `[Default Applications]\n${types.map((t) => `${t}=recording-handler.desktop`).join('\n')}\n`,
  );
  const opened = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
  /**
   * What was handed over after the first `from` addresses, once `last` and every address of
   * `expecting` are among them, without `last`. `last` is an address the test had the program open
   * after the actions it checks: the program decides a page's navigations in order, so by then it
   * has handed over whatever those actions opened. (Each address is written by a process of its
   * own, so the lines may come in any order; a stray line could at worst come too late to be seen.)
   */
  async function openedUpTo(last, { from = 0, expecting = [] } = {}) {
    const since = () => opened().slice(from);
    await pollUntil(() => [last, ...expecting].every((address) => since().includes(address)), {
      what: `the handler to be asked to open ${[...expecting, last].join(', ')}`,
      explain: () => `it was asked for ${JSON.stringify(since())}`,
    });
    return since().filter((address) => address !== last);
  }
  return { env: { XDG_CONFIG_HOME: join(workDir, 'config') }, opened, openedUpTo };
}
