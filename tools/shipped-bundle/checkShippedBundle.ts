// Checks a front-end build's output for settings of config/quillmere.json that a shipped build
// must not carry: the development addresses and keys, the settings only packaging reads, and the
// hook through which a test build names the stand-ins. The
// hosted service addresses must be there, which shows that the files looked at are the bundle.
//   node tools/shipped-bundle/checkShippedBundle.ts DIST_DIR
// A development build (QUILLMERE_LOCAL_DEV=1) talks to the stand-ins on purpose and is not checked.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const configFile = fileURLToPath(new URL('../../config/quillmere.json', import.meta.url));

/** Settings read only by packaging and the development server; never in the bundle. */
const packagingOnly = ['description', 'publisher', 'devUrl', 'frontendDist'];

/** The page global through which a test build's shell names the stand-ins' addresses. */
const testServicesHook = '__quillmereTestServices';

interface Configuration {
  translationServiceUrl: string;
  authServiceUrl: string;
  localDevelopment: Record<string, string>;
  [setting: string]: unknown;
}

function textFilesOf(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && /\.(?:js|mjs|html|css)$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
}

/**
 * What the build in `distDir` holds that it should not, one text per finding; empty when the
 * build holds only shipped settings.
 */
export function unshippedSettingsIn(
  distDir: string,
  config: Configuration = JSON.parse(readFileSync(configFile, 'utf8')) as Configuration,
): string[] {
  const forbidden: [string, string][] = [
    ...Object.entries(config.localDevelopment).map(([key, value]): [string, string] => [`localDevelopment.${key}`, value]),
    ...packagingOnly.map((key): [string, string] => [key, String(config[key])]),
    ['the test services hook', testServicesHook],
  ];
  const required: [string, string][] = [
    ['translationServiceUrl', config.translationServiceUrl],
    ['authServiceUrl', config.authServiceUrl],
  ];
  const files = textFilesOf(distDir).map((file) => ({ name: relative(distDir, file), text: readFileSync(file, 'utf8') }));
  const findings: string[] = [];
  for (const [setting, value] of forbidden) {
    for (const file of files) {
      if (file.text.includes(value)) findings.push(`${file.name} holds ${setting} (${JSON.stringify(value)})`);
    }
  }
  for (const [setting, value] of required) {
    if (!files.some((file) => file.text.includes(value))) findings.push(`no file holds ${setting} (${JSON.stringify(value)})`);
  }
  return findings;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const distDir = process.argv[2];
  if (!distDir) {
    console.error('usage: checkShippedBundle.ts DIST_DIR');
    process.exit(2);
  }
  if (process.env.QUILLMERE_LOCAL_DEV === '1') {
    console.log('shipped-bundle check: a development build, not checked');
  } else {
    const findings = unshippedSettingsIn(distDir);
    for (const finding of findings) console.error(`shipped-bundle check: ${finding}`);
    if (findings.length > 0) process.exit(1);
  }
}
