// The one road by which an export leaves the application: the desktop shell's save panel through
// the native request channel, elsewhere a browser download.
import { desktopShellBridge, type NativeShellBridge, type ShellEnvironment } from '../../account';
import { isRecord, wellFormed } from '../../store';

export type DownloadOutcome = 'download' | 'cancelled';

/** A save that the native channel refused; `code` is the channel's own (for example "export_failed"). */
export class ExportSaveError extends Error {
  override readonly name = 'ExportSaveError';
  readonly code: string;

  constructor(message: string, code: string) {
    super(message);
    this.code = code;
  }
}

/** A backup file name that is not a plain JSON file name. */
export class InvalidExportFilenameError extends Error {
  override readonly name = 'InvalidExportFilenameError';
  readonly code = 'invalid-export-filename';

  constructor() {
    super('Invalid export filename');
  }
}

export interface DownloadEnvironment extends ShellEnvironment {
  document?: Document;
  URL?: Pick<typeof URL, 'createObjectURL' | 'revokeObjectURL'>;
  setTimeout?: (run: () => void, ms: number) => unknown;
}

const revokeDelayMs = 1_000;

function refusal(rejection: unknown): ExportSaveError {
  if (isRecord(rejection) && typeof rejection.code === 'string' && rejection.code !== '') {
    const { message, code } = rejection;
    return new ExportSaveError(typeof message === 'string' ? message : code, code);
  }
  const message = rejection instanceof Error ? rejection.message : String(rejection);
  return new ExportSaveError(message, 'native_request_failed');
}

async function saveThroughShell(bridge: NativeShellBridge, data: string, filename: string): Promise<DownloadOutcome> {
  let answer: unknown;
  try {
    answer = await bridge.invoke('mac_native_request', { operation: 'saveFile', args: { data, filename } });
  } catch (rejection) {
    throw refusal(rejection);
  }
  const saved = isRecord(answer) ? answer.saved : undefined;
  if (saved === true) return 'download';
  if (saved === false) return 'cancelled';
  throw new ExportSaveError('The save answer carried no outcome.', 'invalid_response');
}

function downloadLink(text: string, filename: string, type: string, environment: DownloadEnvironment): DownloadOutcome {
  const page = environment.document ?? document;
  const urls = environment.URL ?? URL;
  const later = environment.setTimeout ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const address = urls.createObjectURL(new Blob([text], { type }));
  const link = page.createElement('a');
  link.href = address;
  link.download = filename;
  link.style.display = 'none';
  page.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    later(() => urls.revokeObjectURL(address), revokeDelayMs);
  }
  return 'download';
}

/** Saves text as a file; the text is made well-formed first (a lone surrogate becomes U+FFFD). */
export async function downloadTextFile(
  text: string,
  filename: string,
  type: string,
  environment: DownloadEnvironment = globalThis as DownloadEnvironment,
): Promise<DownloadOutcome> {
  const data = wellFormed(text);
  const bridge = desktopShellBridge(environment);
  if (bridge) return saveThroughShell(bridge, data, filename);
  return downloadLink(data, filename, type, environment);
}

const exportFilename = /^[a-zA-Z0-9_.-]+\.json$/;

/** Saves a JSON backup under a plain file name. */
export async function saveExportFile(
  text: string,
  filename: string,
  environment: DownloadEnvironment = globalThis as DownloadEnvironment,
): Promise<DownloadOutcome> {
  if (!exportFilename.test(filename)) throw new InvalidExportFilenameError();
  return downloadTextFile(text, filename, 'application/json', environment);
}
