import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { documents, renderDocument } from './documents.mjs';

const folder = new URL('../../web/pdf/testing/fixtures/reading-truth/', import.meta.url);
const sha256 = (bytes: Uint8Array | string) => createHash('sha256').update(bytes).digest('hex');

describe('the committed ground truth', () => {
  it.each(documents.map((document) => [document.name, document] as const))(
    'of the %s is what its content renders, and its PDF is the one built with it',
    (name, document) => {
      const committed = JSON.parse(readFileSync(new URL(`${name}.expected.json`, folder), 'utf8')) as { pdfSha256: string };
      const { pdfSha256, ...rest } = committed;
      expect(rest, 'rebuild with node tools/reading-truth/build.mjs').toEqual(renderDocument(document).record);
      expect(sha256(readFileSync(new URL(`${name}.pdf`, folder)))).toBe(pdfSha256);
    },
  );

  it('gives every expected paragraph a kind and text, and no running head or folio', () => {
    for (const document of documents) {
      const { record } = renderDocument(document);
      for (const paragraph of record.paragraphs as Array<{ kind?: string; text?: string }>) {
        expect(paragraph.kind).toBeTruthy();
        expect(paragraph.text?.trim()).toBeTruthy();
        expect(paragraph.text).not.toMatch(/^(?:\d+|CHAPTER \d+\..*|Psychology 2e: an adapted excerpt)$/u);
      }
    }
  });
});
