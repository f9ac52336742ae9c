// The names of an account's two local-sources databases (readable sources, and the relations
// between passages): a prefix, a colon and the first 32 hexadecimal digits of the account key.
import { hashText } from '../../store';
import { readableAccountKey, readableSourcesDatabaseName } from './readableSourcesLayout';

const accountKeyDigits = 32;

const databaseName = (prefix: string, keyPrefix: string, accountId: string) =>
  `${prefix}:${hashText(`${keyPrefix}${accountId}`).slice(0, accountKeyDigits)}`;

/** Both databases of a signed-in account; none for a blank id. */
export function localSourcesDatabaseNames(accountId: string): string[] {
  const id = accountId.trim();
  if (!id) return [];
  return [
    readableSourcesDatabaseName(readableAccountKey(id)),
    databaseName('quillmere-source-research-v1', 'quillmere:source-research-account:', id),
  ];
}
