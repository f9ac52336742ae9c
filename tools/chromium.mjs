// Debian's chromium as the repository's scripts run it: the browser tests through Playwright, the
// PDF generators through its command line.
import { pathToFileURL } from 'node:url';

export const CHROMIUM = '/usr/bin/chromium';

/** Keeps a headless run working in a container and off the network: no sandbox or GPU, no
 * background requests, updates, sync or first-run setup. */
export const QUIET_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** The command line that prints an HTML file to a PDF without header or footer, with an outline
 * built from its headings, using the given profile folder. */
export function printToPdfArgs({ htmlPath, pdfPath, profileDir }) {
  return [
    '--headless',
    ...QUIET_FLAGS,
    `--user-data-dir=${profileDir}`,
    '--no-pdf-header-footer',
    '--generate-pdf-document-outline',
    `--print-to-pdf=${pdfPath}`,
    pathToFileURL(htmlPath).href,
  ];
}
