import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { localSourcesDatabaseNames } from './localSourcesDatabases';

const sha = (text: string) => createHash('sha256').update(text).digest('hex');

describe('localSourcesDatabaseNames', () => {
  it('names both databases from the trimmed id', () => {
    expect(localSourcesDatabaseNames('  user-1 ')).toEqual([
      `quillmere-readable-sources-v1:${sha('quillmere:readable-account:user-1').slice(0, 32)}`,
      `quillmere-source-research-v1:${sha('quillmere:source-research-account:user-1').slice(0, 32)}`,
    ]);
  });

  it('names none for a blank id', () => {
    expect(localSourcesDatabaseNames(' \u3000')).toEqual([]);
  });
});
