// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { capturedMediaWarning, createCapturedArticleDocument } from './capturedArticle';
import { articlePages, articleRecall, wordShare } from './testing/articlePages';

const capture = (html: string) => ({ url: 'https://news.example.test/a', capturedAt: '2026-03-01T10:00:00Z', contentType: 'text/html', html });

describe('captured pages of each shape keep their article', () => {
  // The share of the article's word count that the import holds (hidden or surrounding text
  // pushes it above 1), and the share of the article's own words found in it.
  it.each(articlePages.map((page) => [page.name, page] as const))('%s', (_, page) => {
    const imported = createCapturedArticleDocument(capture(page.html)).sourceText;
    const share = wordShare(imported, page.article);
    const recall = articleRecall(imported, page.article);
    console.info(`${page.name}: words kept ${share.toFixed(2)} of the article's, article words found ${recall.toFixed(2)}`);
    expect(share).toBeGreaterThanOrEqual(0.9);
    expect(share).toBeLessThanOrEqual(1.1);
    expect(recall).toBeGreaterThanOrEqual(0.9);
  });
});

describe('tables, forms and short pages', () => {
  const prose = 'A short report on the harbour wall, written after the storm had passed and the water had gone down again.';
  const read = (body: string) => createCapturedArticleDocument(capture(`<html><head><title>Report</title></head><body>${body}</body></html>`));

  it('keeps a data table as rows of text and warns of it; a layout table gives no warning', () => {
    const page = articlePages.find((candidate) => candidate.name === 'a data table in the article')!;
    const withData = createCapturedArticleDocument(capture(page.html));
    expect(withData.sections[0].blocks.map((block) => block.text)).toEqual(
      expect.arrayContaining(['Tides this week', 'Day | High water | Low water', 'Monday | 06:10 | 12:15']),
    );
    expect(withData.warnings).toEqual([capturedMediaWarning]);
    const layout = createCapturedArticleDocument(capture(articlePages[0].html));
    expect(layout.warnings).toBeUndefined();
  });

  it('keeps the text of a table nested 500 deep and of a page that is only a short article', () => {
    const deep = read(`${'<table><tr><td>'.repeat(500)}<p>${prose}</p>${'</td></tr></table>'.repeat(500)}`);
    expect(deep.sourceText).toBe(prose);
    expect(read(`<p>${prose}</p>`).sourceText).toBe(prose);
  });

  it('drops form controls with their text and keeps the text around them', () => {
    const document = read(`<form><label>Name <input value="typed"></label><select><option>Choice</option></select><textarea>Draft</textarea><button>Send</button><p>${prose}</p></form>`);
    expect(document.sections[0].blocks.map((block) => block.text)).toEqual(['Name', prose]);
  });
});
