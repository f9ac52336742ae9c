// Writes web/pdf/testing/fixtures/password-protected.pdf: a one-page PDF that needs a user
// password to open. pdf-lib cannot encrypt, so qpdf does it. Run once; the output is committed.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PDFDocument, StandardFonts } from 'pdf-lib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const output = join(root, 'web', 'pdf', 'testing', 'fixtures', 'password-protected.pdf');

const document = await PDFDocument.create();
const font = await document.embedFont(StandardFonts.Helvetica);
document.addPage([300, 200]).drawText('Locked page', { x: 40, y: 100, size: 14, font });
const work = mkdtempSync(join(tmpdir(), 'quillmere-pdf-'));
try {
  const plain = join(work, 'plain.pdf');
  writeFileSync(plain, await document.save());
  execFileSync('qpdf', ['--encrypt', 'reader-pass', 'owner-pass', '256', '--', plain, output]);
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`wrote ${output}`);
