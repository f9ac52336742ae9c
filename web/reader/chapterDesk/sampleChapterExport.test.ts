// The Markdown export of the sample book's first chapter, as the desk builds it from the built-in
// pages (the chapter's opening page and section 1.1 after it) and the book's outline, against the
// file a reader should get.
import { readFileSync } from 'node:fs';
import { beforeAll, expect, it } from 'vitest';
import { learningResponseSchema, type DocumentSection, type LearningResponse } from '../../store';
import { learningResponse } from '../../store/testing/testFixtures';
import { chapterMarkdownFileName, exportChapterMarkdown } from '../../study';
import { deskView } from './deskView';
import { exportChapterOf } from './exportChapter';
import { readSampleOutline, sampleDocumentId, sampleOutlineTitles, samplePageCount, sampleTranslations } from './testing/sampleOutline';
import { deskInputs } from './testing/deskInputs';

const expected = readFileSync(new URL('./testing/sample-chapter-1.expected.md', import.meta.url), 'utf8');

let sections: DocumentSection[];

beforeAll(async () => {
  sections = await readSampleOutline();
});

/** The built-in response of a page of the sample, as the chapter run hands it on. */
function builtInPage(pageIndex: number): LearningResponse {
  const page = sampleTranslations.pages.find((entry) => entry.pageIndex === pageIndex)!;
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
  const readyPages = new Map([0, 1, 2].map((pageIndex) => [pageIndex, builtInPage(pageIndex)] as const));
  const view = deskView(deskInputs({ sections, outlineTitles: sampleOutlineTitles(sections), pageCount: samplePageCount }));
  const chapter = exportChapterOf(view.current!, sampleDocumentId, readyPages, [], '2026-12-13T03:00:00.000Z', sections);
  const title = view.currentTitle!.primary;
  const markdown = exportChapterMarkdown(title, chapter, [], { now: new Date('2026-12-13T03:00:00.000Z'), timeZone: 'Asia/Taipei' });
  expect(markdown).toBe(expected);
  expect(chapterMarkdownFileName(title)).toBe('心理學導論_精讀筆記.md');
});
