// A stand-in default handler for https, http, mailto and tel addresses that only writes down what
// it was asked to open, so a desktop test sees what the program handed to the system.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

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
  /** Waits until `count` addresses were handed over (or 10 s), then a little longer for strays. */
  async function openedAfter(count) {
    const until = Date.now() + 10000;
    while (opened().length < count && Date.now() < until) await new Promise((resolve) => setTimeout(resolve, 100));
    await new Promise((resolve) => setTimeout(resolve, 300));
    return opened();
  }
  return { env: { XDG_CONFIG_HOME: join(workDir, 'config') }, opened, openedAfter };
}
