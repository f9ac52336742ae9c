// The Markdown export of the sample book's first chapter, as the desk builds it from the built-in
// page and the book's outline, against the file a reader should get.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { extractDocumentOutline, type LocalPdf } from '../../pdf';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { deriveDocumentId, learningResponseSchema, type DocumentSection, type LearningResponse } from '../../store';
import { learningResponse } from '../../store/testing/testFixtures';
import { chapterMarkdownFileName, exportChapterMarkdown } from '../../study';
import { deskView } from './deskView';
import { exportChapterOf } from './exportChapter';

const sampleHash = '5c545c76a3e85543bdf04a38f041e4fbc3e2eeadce6b7168c710c20e100cf941';
const documentId = deriveDocumentId(sampleHash);
const sample = JSON.parse(readFileSync(new URL('../../app/sampleBook/sampleBookTranslations.json', import.meta.url), 'utf8')) as {
  contentsTitles: Record<string, string>;
  pages: { pageIndex: number; sections: { blockId: string; excerpt: string; heading: string; navigationOnly?: boolean; body: string }[] }[];
};
const expected = readFileSync(new URL('./testing/sample-chapter-1.expected.md', import.meta.url), 'utf8');

let pdf: LocalPdf;
let sections: DocumentSection[];

beforeAll(async () => {
  pdf = await openPdfBytes(new Uint8Array(readFileSync(new URL('../../public/samples/openstax-psychology-ch1.pdf', import.meta.url))));
  sections = await extractDocumentOutline(pdf.document, documentId);
});

afterAll(async () => {
  await pdf?.close();
});

/** The built-in response of a page of the sample, as the chapter run hands it on. */
function builtInPage(pageIndex: number): LearningResponse {
  const page = sample.pages.find((entry) => entry.pageIndex === pageIndex)!;
  return learningResponseSchema.parse({
    ...learningResponse(),
    sections: page.sections.map(({ blockId, excerpt, heading, navigationOnly, body }) => ({
      heading,
      ...(navigationOnly ? { navigationOnly } : {}),
      body,
      evidence: [{ blockId, pageIndex, excerpt }],
    })),
  });
}

it('writes one heading per section, the chapter outline as a list, under the chapter title', () => {
  const outlineTitles = Object.fromEntries(
    sections.filter((section) => section.title in sample.contentsTitles).map((section) => [section.sectionId, sample.contentsTitles[section.title]]),
  );
  const readyPages = new Map([[0, builtInPage(0)]]);
  const view = deskView({
    sections,
    outlineTitles,
    bookMap: undefined,
    pageIndex: 0,
    pageCount: 31,
    query: '',
    target: undefined,
    pages: [],
    done: 0,
    total: 0,
    exhausted: false,
    translatedChapterIds: new Set(),
    savedChapters: [],
    autoNotes: true,
    translationNeedsSignIn: false,
  });
  const chapter = exportChapterOf(view.current!, documentId, readyPages, [], '2026-12-13T03:00:00.000Z', sections);
  const title = view.currentTitle!.primary;
  const markdown = exportChapterMarkdown(title, chapter, [], { now: new Date('2026-12-13T03:00:00.000Z'), timeZone: 'Asia/Taipei' });
  expect(markdown).toBe(expected);
  expect(chapterMarkdownFileName(title)).toBe('心理學導論_精讀筆記.md');
});
