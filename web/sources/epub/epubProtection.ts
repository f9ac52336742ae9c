import { ReadableSourceError } from '../importers/readableSourceError';
import { epubError } from './epubErrors';
import { resolveReference } from './entryPaths';
import { attribute, elementsNamed, firstNamed, parseEntryXml } from './epubXml';

/**
 * Which resources of a book are encrypted. Font obfuscation (the IDPF and Adobe algorithms) and
 * any encryption of resources the text does not need leave the book readable; only an encrypted
 * package or spine document keeps it shut, and a rights file marks the whole book as protected.
 */

export const protectedBookMessage = 'Encrypted or DRM-protected EPUBs are not supported for local reading.';

function protectedBook(): ReadableSourceError {
  return epubError('epub-encrypted', protectedBookMessage);
}

const entryKey = (name: string) => name.replaceAll('\\', '/').toLowerCase();

/**
 * The archive paths that "META-INF/encryption.xml" names (any letter case, "\" read as "/").
 * A rights file, an encryption file that cannot be read, or an entry in it without a usable
 * reference refuses the book, since what it covers cannot be told.
 */
export function encryptedResources(entries: ReadonlyMap<string, Uint8Array>): Set<string> {
  const names = [...entries.keys()];
  if (names.some((name) => entryKey(name) === 'meta-inf/rights.xml')) throw protectedBook();
  const encryption = names.find((name) => entryKey(name) === 'meta-inf/encryption.xml');
  const paths = new Set<string>();
  if (encryption === undefined) return paths;
  let document: Document;
  try {
    document = parseEntryXml(entries, encryption);
  } catch {
    throw protectedBook();
  }
  for (const data of elementsNamed(document, 'encrypteddata')) {
    const reference = firstNamed(data, 'cipherreference');
    const uri = reference ? attribute(reference, 'URI') : '';
    try {
      paths.add(resolveReference(uri, '', uri));
    } catch {
      throw protectedBook();
    }
  }
  return paths;
}

/** Refuses the book when the package or a spine document is among the encrypted resources. */
export function refuseEncryptedText(encrypted: ReadonlySet<string>, paths: readonly string[]): void {
  if (paths.some((path) => encrypted.has(path))) throw protectedBook();
}
