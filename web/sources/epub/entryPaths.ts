import { epubError } from './epubErrors';

/** Archive entry names and the references inside a book, kept inside the archive. */

const driveLetter = /^[A-Za-z]:/;
const scheme = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/** Checks an entry name ("\" read as "/") and gives its normalised form. */
export function normalizeEntryName(name: string): string {
  const path = name.replaceAll('\\', '/');
  const unsafe = (message: string) => epubError('epub-unsafe-entry', `${message}${name}`);
  if (path === '' || path.startsWith('/') || driveLetter.test(path)) throw unsafe('EPUB ZIP entry path is unsafe: ');
  if (path.includes('\0')) throw unsafe('EPUB ZIP entry contains a NUL byte: ');
  const segments = path.split('/');
  if (segments.includes('..')) throw unsafe('EPUB ZIP entry traverses its archive root: ');
  if (segments.slice(0, -1).includes('')) throw unsafe('EPUB ZIP entry contains an empty path segment: ');
  const normalised = segments.filter((segment) => segment !== '').join('/');
  if (normalised === '') throw unsafe('EPUB ZIP entry path is empty: ');
  return normalised;
}

/** The directory of an archive path ("" at the root). */
export function directoryOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash === -1 ? '' : path.slice(0, slash);
}

/**
 * Resolves a reference of the book (the container's full-path, a manifest href, an image
 * source) against a base directory to an archive path. `label` names it in messages.
 */
export function resolveReference(reference: string, baseDirectory: string, label: string): string {
  let path = reference;
  const hash = path.indexOf('#');
  if (hash !== -1) path = path.slice(0, hash);
  const query = path.indexOf('?');
  if (query !== -1) path = path.slice(0, query);
  try {
    path = decodeURIComponent(path);
  } catch {
    throw epubError('epub-malformed', `EPUB path is not valid URL encoding: ${label}`);
  }
  path = path.replaceAll('\\', '/');
  if (path === '' || path.startsWith('/') || scheme.test(path)) {
    throw epubError('epub-unsafe-entry', `EPUB reference is external or absolute: ${label}`);
  }
  const segments = baseDirectory.split('/').filter((segment) => segment !== '');
  for (const segment of path.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (segments.length === 0) throw epubError('epub-unsafe-entry', `EPUB reference escapes its archive root: ${label}`);
      segments.pop();
    } else {
      segments.push(segment);
    }
  }
  if (segments.length === 0) throw epubError('epub-malformed', `EPUB reference resolves to an empty path: ${label}`);
  return segments.join('/');
}
