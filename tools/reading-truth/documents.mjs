// The ground-truth documents and how each is rendered: its LaTeX source and its expected paragraphs.
import { createHash } from 'node:crypto';
import { renderBlocks } from './markup.mjs';
import { attribution } from './documents/source.mjs';
import { paper } from './documents/paper.mjs';
import { chapter } from './documents/chapter.mjs';
import { report } from './documents/report.mjs';

export const documents = [paper, chapter, report];

/**
 * The LaTeX source of one document and the record of what a reader expects from it; the record
 * names the source's SHA-256, so that a PDF and its expectations are known to come from one source.
 */
export function renderDocument(document) {
  const { tex: body, expected } = renderBlocks(document.blocks, document.numbering);
  const tex = `${document.preamble}\\pdftrailerid{}\n\\begin{document}\n${body}\\end{document}\n`;
  const record = {
    name: document.name,
    description: document.description,
    attribution,
    texSha256: createHash('sha256').update(tex).digest('hex'),
    paragraphs: expected,
  };
  return { tex, record };
}
