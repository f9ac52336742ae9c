// Addresses that open the built-in sample book: the application's own link and, for the web
// build, its public address with "?preview=sample".
import { buildConfig } from '../../buildConfig';

export interface SamplePreviewLink {
  kind: 'sample';
  source: 'native' | 'web';
  url: string;
}

export const NATIVE_SAMPLE_PREVIEW_URL = 'quillmere://preview/sample';
/** Where the web build is published (a deployment setting of config/quillmere.json). */
export const WEB_PUBLIC_ORIGIN = new URL(buildConfig.webPublicOrigin).origin;
/**
 * The web build's fixed development origin, accepted only while the page itself runs there. It is
 * not the desktop front end's development server (devUrl in config/quillmere.json).
 */
export const DEVELOPMENT_ORIGIN = 'http://127.0.0.1:5178';
/** How long a handled launch address suppresses the same address arriving as an event. */
export const LAUNCH_ECHO_MS = 1000;

/**
 * Whether the address names a port in its text. The address parser forgets a scheme's default
 * port ("https://host:443/" has no port once parsed), so the text itself is read.
 */
function hasExplicitPort(address: string): boolean {
  const authority = /^[a-z][a-z0-9+.-]*:[\\/]*([^\\/?#]*)/i.exec(address.trim())?.[1] ?? '';
  const host = authority.slice(authority.lastIndexOf('@') + 1).replace(/^\[[^\]]*\]/, '');
  return host.includes(':');
}

export function parseSamplePreviewUrl(
  address: string,
  currentOrigin: string,
  publicOrigin: string = WEB_PUBLIC_ORIGIN,
): SamplePreviewLink | undefined {
  if (address === NATIVE_SAMPLE_PREVIEW_URL) return { kind: 'sample', source: 'native', url: address };
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return undefined;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return undefined;
  if (url.username || url.password || url.hash || address.includes('#')) return undefined;
  if (url.pathname !== '/') return undefined;
  const parameters = [...url.searchParams];
  if (parameters.length !== 1 || parameters[0][0] !== 'preview' || parameters[0][1] !== 'sample') return undefined;
  const development = url.origin === DEVELOPMENT_ORIGIN && currentOrigin === DEVELOPMENT_ORIGIN;
  if ((url.port || hasExplicitPort(address)) && !development) return undefined;
  if (!development && url.origin !== new URL(publicOrigin).origin) return undefined;
  return { kind: 'sample', source: 'web', url: url.href };
}

/** The addresses a phone platform opens the application with. */
export interface AppUrlEvents {
  /** Delivers every address opened while the application runs; gives the unsubscribe operation. */
  subscribe(listener: (address: string) => void): Promise<() => void> | (() => void);
  /** The address that launched the application, if any. */
  launchUrl(): Promise<string | undefined>;
}

/**
 * Hands sample-preview links opened with the application to `receive`. Only phone platforms
 * deliver such addresses; without them (desktop and web) nothing is listened to.
 */
export function listenForSamplePreview(
  currentOrigin: string,
  receive: (link: SamplePreviewLink) => void,
  appUrls?: AppUrlEvents,
  now: () => number = Date.now,
): () => void {
  if (!appUrls) return () => {};
  let stopped = false;
  let launchKnown = false;
  const early = new Set<string>();
  let launchEcho: { address: string; until: number } | undefined;
  let unsubscribe: (() => void) | undefined;

  const handle = (address: string) => {
    const link = parseSamplePreviewUrl(address, currentOrigin);
    if (link) receive(link);
  };

  const onAddress = (address: string) => {
    if (stopped) return;
    if (!launchKnown) {
      early.add(address);
      handle(address);
      return;
    }
    if (launchEcho && launchEcho.address === address && now() <= launchEcho.until) {
      launchEcho = undefined;
      return;
    }
    handle(address);
  };

  Promise.resolve()
    .then(() => appUrls.subscribe(onAddress))
    .then((stop) => {
      if (stopped) stop();
      else unsubscribe = stop;
    })
    .catch((error: unknown) => console.warn('Failed to listen for opened addresses', error));

  appUrls
    .launchUrl()
    .then((address) => {
      launchKnown = true;
      if (stopped || !address || early.has(address)) return;
      launchEcho = { address, until: now() + LAUNCH_ECHO_MS };
      handle(address);
    })
    .catch((error: unknown) => {
      launchKnown = true;
      console.warn('Failed to read the launch address', error);
    });

  return () => {
    stopped = true;
    unsubscribe?.();
  };
}
