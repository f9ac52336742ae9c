// Opens a PDF for a test page: the sample book served with the pages, or bytes the test made.
import { configurePdfWorker, openLocalPdf, type LocalPdf } from '../../../web/pdf';

export const SAMPLE_BOOK = '/samples/openstax-psychology-ch1.pdf';

export async function openTestPdf(source: { url?: string; base64?: string }): Promise<LocalPdf> {
  configurePdfWorker();
  const bytes = source.base64
    ? Uint8Array.from(atob(source.base64), (char) => char.charCodeAt(0))
    : new Uint8Array(await (await fetch(source.url ?? SAMPLE_BOOK)).arrayBuffer());
  return openLocalPdf({ file: new Blob([bytes], { type: 'application/pdf' }) });
}
