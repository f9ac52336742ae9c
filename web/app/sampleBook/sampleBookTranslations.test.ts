import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { extractDocumentOutline, setCanvasFactory, type PageFigure, loadPageFigureImages, pageParagraphs, type LocalPdf } from '../../pdf';
import { useAnalysisServices } from '../../pdf/testing/analysisServices';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { deriveDocumentId, hashBlob, learningResponseSchema, type ContentBlock, type LearningResponse } from '../../store';
import { expandPage, glossaryAfterResponses, clearPageBlockCache, translatedSectionsOfPage } from '../../translation';
import { SAMPLE_BOOK_CONTENT_HASH, SAMPLE_BOOK_PATH } from './sampleBook';
import { builtInContentsTitles, builtInPageResponses, sampleBookTranslations } from './sampleBookTranslations';
import translationData from './sampleBookTranslations.json';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

/** Every triage the page run makes: the paragraphs it read past the page's figures, and the decision. */
const triaged = vi.hoisted(() => [] as Array<{ paragraphs: ContentBlock[]; decision: string }>);
vi.mock('../../pdf/lines/pageTriage', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../pdf/lines/pageTriage')>();
  return {
    ...actual,
    triagePageBlocks: (paragraphs: ContentBlock[]) => {
      const triage = actual.triagePageBlocks(paragraphs);
      triaged.push({ paragraphs, decision: triage.decision });
      return triage;
    },
  };
});

const sampleBytes = readFileSync(new URL(`../../public${SAMPLE_BOOK_PATH}`, import.meta.url));
const translatedPages = [0, 1, 2];
const titles = ['心理學導論', '什麼是心理學？', '為什麼要學習心理學？'];

/** What the reading views and the page run make of one page of the committed file. */
interface PageAnalysis {
  /** The page's paragraphs as the views build them, which evidence and captions name. */
  paragraphs: ContentBlock[];
  figures: PageFigure[];
  /**
   * The blocks the page run translates for the page; for a page that triage keeps in its source
   * language, the paragraphs the run read past the page's figures.
   */
  runBlocks: ContentBlock[];
}

let contentHash: string;
let pdf: LocalPdf;
const analysed = new Map<number, PageAnalysis>();

beforeAll(async () => {
  contentHash = await hashBlob(new Blob([sampleBytes]));
  const documentId = deriveDocumentId(contentHash);
  pdf = await openPdfBytes(new Uint8Array(sampleBytes));
  setCanvasFactory(nodeCanvasFactory);
  clearPageBlockCache();
  const { standIn } = useAnalysisServices();
  for (const pageIndex of translatedPages) {
    const page = await pdf.document.getPage(pageIndex + 1);
    const paragraphs = await pageParagraphs(page, documentId, pageIndex);
    const figures = await loadPageFigureImages(pdf.document, documentId, pageIndex);
    const sent = standIn.requests.length;
    await expandPage(
      { document: pdf.document, documentId, store: null, pageIndex, label: `心理學導論（第 ${pageIndex + 1} 頁）` },
      'translate',
    );
    const runs = standIn.requests.slice(sent).filter((request) => request.endpoint === 'run');
    const [triage] = triaged.splice(0);
    const runBlocks =
      triage.decision === 'translate'
        ? runs.flatMap((request) => (request.body as { blocks: ContentBlock[] }).blocks)
        : triage.paragraphs;
    analysed.set(pageIndex, { paragraphs, figures, runBlocks });
  }
});

afterAll(async () => {
  setCanvasFactory();
  vi.unstubAllGlobals();
  await pdf?.close();
});

function responseOf(pageIndex: number): LearningResponse {
  const response = sampleBookTranslations.get(pageIndex);
  if (!response) throw new Error(`No built-in response for page ${pageIndex}`);
  return response;
}

function analysisOf(pageIndex: number): PageAnalysis {
  return analysed.get(pageIndex)!;
}

const collapsed = (text: string) => text.replace(/\s+/gu, ' ').trim();
const numbersIn = (text: string) => new Set(text.match(/\d+(?:\.\d+)*/gu) ?? []);

/**
 * The numbers a translation must carry for an English passage. A century written as its hundreds
 * ("the late 1800s") is carried by the century's ordinal ("19 世紀後期").
 */
function expectedNumbersIn(excerpt: string): Set<string> {
  const centuries = excerpt.replace(/\b(\d{2})00s\b/gu, (_, hundreds: string) => `${Number(hundreds) + 1} 世紀`);
  return numbersIn(centuries);
}

/** The source's own key terms (its defined, bold terms) and their renderings; only these take 「」. */
const sourceKeyTerms = new Map([
  ['psychology', '心理學'],
  ['empirical method', '實徵方法'],
]);

const quotedSpans = (text: string) => text.match(/"[^"]+"|“[^”]+”/gu) ?? [];
const cornerQuoted = (text: string) => [...text.matchAll(/「([^」]+)」/gu)].map((match) => match[1]);

/** Characters that exist only in Simplified Chinese; any of them marks a slip out of Traditional. */
const simplifiedOnly = /[们这说学为个时论与发现实验关观经过觉记忆脑动会对从样种问题间认识应该习语词让进还长开东车门见书师来么没环价业专职历际结构测评读写听处态变术织组级总统济复杂获择适导虽尽众]/u;

describe('the built-in responses belong to the committed sample file', () => {
  test('its recomputed content hash is the one the app and the translations know', () => {
    expect(contentHash).toBe(SAMPLE_BOOK_CONTENT_HASH);
    expect(builtInPageResponses(contentHash)).toBe(sampleBookTranslations);
  });

  test.each([['another book', 'f'.repeat(64)], ['a book without a known hash', undefined]])(
    '%s has no built-in responses',
    (_case, hash) => {
      expect(builtInPageResponses(hash)).toBeUndefined();
    },
  );

  test('they cover the opening pages', () => {
    expect([...sampleBookTranslations.keys()]).toEqual(translatedPages);
  });
});

describe.each(translatedPages)('page %i', (pageIndex) => {
  test('passes LearningResponse validation unchanged, with the fixed fields', () => {
    const response = responseOf(pageIndex);
    expect(learningResponseSchema.parse(response)).toEqual(response);
    expect(response).toMatchObject({
      taskId: `00000000-0000-4000-8000-00000000000${pageIndex + 1}`,
      mode: 'translate',
      title: titles[pageIndex],
      summary: '這是 Quillmere 內建試讀章節的繁體中文內容。',
      method: 'faithful-translation',
      followUp: '繼續閱讀下一頁，或點選一段查看原文。',
      verificationStatus: 'verified',
      verificationIssues: [],
      warnings: [],
    });
  });

  test('has one section per block of the page, text panels included, in reading order, each citing that block', () => {
    const { sections } = responseOf(pageIndex);
    expect(sections.map((section) => section.evidence)).toEqual(
      analysisOf(pageIndex).paragraphs.map((block) => [
        { blockId: block.blockId, pageIndex: block.pageIndex, excerpt: block.text },
      ]),
    );
  });

  test('has a section for every block the page run translates', () => {
    const cited = new Set(responseOf(pageIndex).sections.map((section) => section.evidence[0].blockId));
    for (const block of analysisOf(pageIndex).runBlocks) expect(cited, block.text).toContain(block.blockId);
  });

  test("finds every evidence block id and excerpt among the page's paragraphs", () => {
    const texts = new Map(analysisOf(pageIndex).paragraphs.map((block) => [block.blockId, collapsed(block.text)]));
    for (const evidence of responseOf(pageIndex).sections.flatMap((section) => section.evidence)) {
      expect(evidence.pageIndex).toBe(pageIndex);
      expect(texts.get(evidence.blockId)).toBe(collapsed(evidence.excerpt));
    }
  });

  test("translates the page's captions and finds every caption translation among them", () => {
    const { paragraphs, figures } = analysisOf(pageIndex);
    const captionIds = paragraphs.filter((block) => block.kind === 'caption').map((block) => block.blockId);
    const translated = responseOf(pageIndex).captionTranslations.map((caption) => caption.blockId);
    expect(translated).toEqual(captionIds);
    for (const figure of figures) {
      if (figure.captionBlockId !== undefined) expect(translated).toContain(figure.captionBlockId);
    }
  });

  test('renders every section in Traditional Chinese, numbers included', () => {
    for (const { heading, body, evidence } of responseOf(pageIndex).sections) {
      expect(`${heading}${body}`).toMatch(/\p{Script=Han}/u);
      expect(`${heading}${body}`).not.toMatch(simplifiedOnly);
      const rendered = numbersIn(body);
      for (const number of expectedNumbersIn(evidence[0].excerpt)) {
        expect(rendered, `${number} in ${body}`).toContain(number);
      }
    }
  });

  test('keeps the house rules for marks: bullets, name separators, full-width punctuation, ellipses, 「」 and 『』', () => {
    const keyRenderings = new Set(sourceKeyTerms.values());
    for (const { body, evidence } of responseOf(pageIndex).sections) {
      expect(body).not.toMatch(/[\u30FB\u00B7]/u);
      expect(body).not.toMatch(/\p{Script=Han}[,;:!?()]|[,;:!?()]\p{Script=Han}/u);
      expect(body, 'an ellipsis is ……').not.toMatch(/\.{3}|(?<!…)…(?!…)|………/u);
      expect(body, 'a quotation inside 「」 takes 『』').not.toMatch(/「[^」]*「/u);
      const otherMarks = cornerQuoted(body).filter((text) => !keyRenderings.has(text));
      expect(otherMarks.length, body).toBeLessThanOrEqual(quotedSpans(evidence[0].excerpt).length);
    }
  });
});

/**
 * A section heading is either the book's own heading (it opens the body, which translates that
 * heading) or a label for finding one's way, which is never typeset or exported as a heading.
 */
describe('section headings', () => {
  const sections = translationData.pages.flatMap((page) =>
    page.sections.map((section) => [page.pageIndex, section.heading, section] as const),
  );

  test.each(sections)(
    "page %i: %s is the book's own heading exactly when it opens its body",
    (pageIndex, heading, { blockId, navigationOnly, body }) => {
      expect(navigationOnly ?? false).toBe(!body.startsWith(heading));
      const block = analysisOf(pageIndex).paragraphs.find((paragraph) => paragraph.blockId === blockId);
      if (block?.kind === 'heading') expect(navigationOnly).toBeUndefined();
      if (navigationOnly) expect(heading, 'a label never carries a section number').not.toMatch(/^\s*\d/u);
    },
  );

  test.each(translationData.pages.map((page) => [page.pageIndex, page] as const))(
    'page %i: the built-in response and the chapter record keep which headings are labels',
    (pageIndex, page) => {
      const labels = page.sections.map((section) => section.navigationOnly === true);
      const response = sampleBookTranslations.get(pageIndex)!;
      expect(response.sections.map((section) => section.navigationOnly === true)).toEqual(labels);
      expect(translatedSectionsOfPage(pageIndex, response).map((section) => section.navigationOnly === true)).toEqual(labels);
    },
  );

  test.each(translationData.pages.map((page) => [page.pageIndex, page.sections[0]] as const))(
    "page %i opens with the book's own heading, so no label is taken for a chapter title",
    (_pageIndex, first) => {
      expect(first.navigationOnly).toBeUndefined();
    },
  );
});

test.each([
  [0, []],
  [
    1,
    [
      { term: 'psychology', rendering: '心理學' },
      { term: 'scientific method', rendering: '科學方法' },
      { term: 'hypothesis', rendering: '假說' },
      { term: 'empirical method', rendering: '實徵方法' },
    ],
  ],
  [2, [{ term: 'critical thinking', rendering: '批判性思考' }]],
])('the glossary additions of page %i render terms the page holds', (pageIndex, additions) => {
  const pageText = analysisOf(pageIndex)
    .paragraphs.map((block) => block.text)
    .join(' ')
    .toLowerCase();
  expect(responseOf(pageIndex).glossaryAdditions).toEqual(additions);
  for (const { term } of additions) expect(pageText).toContain(term);
});

test("the glossary additions include every one of the source's key terms", () => {
  const additions = translatedPages.flatMap((pageIndex) => responseOf(pageIndex).glossaryAdditions);
  for (const [term, rendering] of sourceKeyTerms) expect(additions).toContainEqual({ term, rendering });
});

test('the glossary the translations grow, additions first and then the harvested pairs, is exact', () => {
  const responses = translatedPages.map(responseOf);
  const terms = glossaryAfterResponses(deriveDocumentId(SAMPLE_BOOK_CONTENT_HASH), responses, []) ?? [];
  expect(terms.map((term) => [term.sourceTerm, term.targetTerm])).toEqual([
    ['scientific method', '科學方法'],
    ['empirical method', '實徵方法'],
    ['critical thinking', '批判性思考'],
    ['Clive Wearing', '克萊夫‧韋爾林'],
    ['James Wannerton', '詹姆斯‧沃納頓'],
    ['John Nash', '約翰‧納許'],
    ['scientific theory', '科學理論'],
    ['Mark Zuckerberg', '馬克‧祖克柏'],
    ['Jon Stewart', '強‧史都華'],
    ['Natalie Portman', '娜塔莉‧波曼'],
    ['Wes Craven', '魏斯‧克萊文'],
  ]);
});

describe('the contents titles', () => {
  test('every entry of the committed outline has a built-in Chinese title, so the contents never ask the service', async () => {
    const sections = await extractDocumentOutline(pdf.document, deriveDocumentId(contentHash));
    const titles = builtInContentsTitles(contentHash, sections) ?? {};
    expect(sections.length).toBeGreaterThan(30);
    for (const section of sections) {
      expect(titles[section.sectionId], section.title).toMatch(/\p{Script=Han}/u);
      expect(titles[section.sectionId]).not.toMatch(simplifiedOnly);
    }
    expect(builtInContentsTitles('f'.repeat(64), sections)).toBeUndefined();
  });

  test('a title carries no section number, which the rail shows beside it', () => {
    for (const title of Object.values(translationData.contentsTitles)) expect(title).not.toMatch(/^\s*\d/u);
  });
});
