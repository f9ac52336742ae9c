// Types of documents.mjs for the test that checks the committed ground truth against its content.
export interface TruthDocumentContent {
  name: string;
  description: string;
}
export const documents: TruthDocumentContent[];
export function renderDocument(document: TruthDocumentContent): {
  tex: string;
  record: { name: string; texSha256: string; paragraphs: unknown[] };
};
