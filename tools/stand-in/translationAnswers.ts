// Deterministic answers of the stand-in translation service, derived from each request: every
// evidence record echoes a block id of the request and quotes that block's text verbatim.
import { StandInRequestError } from './replies';

export const standInIdentity = {
  provider: 'stand-in',
  model: 'stand-in-translator',
  promptVersion: 'stand-in-1',
} as const;

export const maxStreamSections = 32;

/** Length of a guide section's quote: the opening words of the block it summarises. */
const guideExcerptChars = 80;

export interface BlockInput {
  blockId: string;
  pageIndex: number;
  kind?: string;
  text: string;
}

export interface ScopeInput {
  kind?: string;
  documentId: string;
  label: string;
  pageStart: number;
  pageEnd: number;
}

export interface LearningRunInput {
  taskId: string;
  mode: string;
  scope: ScopeInput;
  blocks: BlockInput[];
  glossary?: Record<string, string>;
  targetLanguage?: string;
}

export interface StudyInput {
  taskId: string;
  scope: ScopeInput;
  sections: { heading?: string; body: string }[];
  targetLanguage?: string;
}

export interface ConceptMapInput {
  taskId: string;
  scope: ScopeInput;
  blocks: BlockInput[];
  targetLanguage?: string;
}

export interface LayoutInput {
  pageIndex: number;
  blocks: { id: string; kind?: string; text: string }[];
}

export interface OcrInput {
  documentId: string;
  pageIndex: number;
  image: string;
}

export interface OutlineInput {
  taskId: string;
  titles: { id: string; title: string }[];
  targetLanguage?: string;
}

function clip(text: string, max: number): string {
  return text.length <= max ? text : text.slice(0, max);
}

/** The opening of `text` as a summary would quote it: at most `max` code points, a cut marked with "…". */
function snippet(text: string, max = 60): string {
  const points = Array.from(text.replace(/\s+/g, ' ').trim());
  return points.length <= max ? points.join('') : `${points.slice(0, max - 1).join('')}…`;
}

/** How the stand-in renders a source text in the target language. */
export type Translator = (text: string, targetLanguage: string) => string;

/** The stand-in's "translation": the target language as a tag before the source text. */
export function renderTranslation(text: string, targetLanguage = 'zh-TW'): string {
  return `〔${targetLanguage}〕${text.trim()}`;
}

function readableBlocks(blocks: BlockInput[]): BlockInput[] {
  const readable = blocks.filter((block) => block.text.trim() !== '');
  if (readable.length === 0) throw new StandInRequestError(422, 'no_source_text', 'The request has no readable text.');
  return readable;
}

function groups<T>(items: T[], count: number): T[][] {
  const size = Math.ceil(items.length / count);
  const result: T[][] = [];
  for (let start = 0; start < items.length; start += size) result.push(items.slice(start, start + size));
  return result;
}

export function learningResult(request: LearningRunInput, translate: Translator = renderTranslation) {
  const target = request.targetLanguage ?? 'zh-TW';
  const blocks = readableBlocks(request.blocks);
  // A guide (the overview's mode) summarises: each section quotes the opening words of its first block.
  const guide = request.mode === 'guide';
  const sections = groups(blocks, maxStreamSections).map((group, index) => {
    const first = group[0];
    return {
      heading:
        first.kind === 'heading' ? clip(translate(first.text, target), 200) : `第 ${index + 1} 段`,
      body: guide
        ? translate(snippet(first.text), target)
        : group.map((block) => translate(block.text, target)).join('\n\n'),
      evidence: (guide ? [first] : group).map((block) => ({
        blockId: block.blockId,
        pageIndex: block.pageIndex,
        excerpt: guide ? clip(block.text.trim(), guideExcerptChars) : block.text,
      })),
    };
  });
  const glossary = Object.entries(request.glossary ?? {});
  const sourceChars = blocks.reduce((sum, block) => sum + block.text.length, 0);
  return {
    response: {
      taskId: request.taskId,
      mode: request.mode,
      title: request.scope.label,
      summary: `共 ${sections.length} 段譯文，來自第 ${request.scope.pageStart + 1} 頁起的原文。`,
      method: 'faithful-translation',
      sections,
      followUp: '可以就這一段原文提出問題。',
      verificationStatus: 'verified',
      verificationIssues: [],
      warnings: [],
      captionTranslations: blocks
        .filter((block) => block.kind === 'caption')
        .map((block) => ({ blockId: block.blockId, translation: clip(translate(block.text, target), 1_000) })),
      glossaryAdditions: glossary
        .slice(0, 60)
        .map(([term, rendering]) => ({ term: clip(term, 120), rendering: clip(rendering, 120) })),
    },
    ...standInIdentity,
    inputTokens: sourceChars,
    outputTokens: sections.reduce((sum, section) => sum + section.body.length, 0),
  };
}

export type LearningResultRecord = ReturnType<typeof learningResult>;

/** The events of the streamed form of a learning result, in the order the service sends them. */
export function learningStreamEvents(result: LearningResultRecord): Record<string, unknown>[] {
  const { response } = result;
  return [
    { type: 'meta', taskId: response.taskId, mode: response.mode, title: response.title, method: response.method },
    { type: 'summary', text: response.summary },
    ...response.sections.map((section, index) => ({ type: 'section', index, ...section })),
    { type: 'captionTranslations', items: response.captionTranslations },
    { type: 'glossaryAdditions', items: response.glossaryAdditions },
    { type: 'followUp', text: response.followUp },
    {
      type: 'done',
      provider: result.provider,
      model: result.model,
      promptVersion: result.promptVersion,
      inputTokens: result.inputTokens,
      outputTokens: result.outputTokens,
    },
  ];
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function studyResult(request: StudyInput) {
  const sections = request.sections.filter((section) => section.body.trim() !== '');
  if (sections.length === 0) throw new StandInRequestError(422, 'no_source_text', 'The request has no readable text.');
  const pick = (k: number) => ({ index: k % sections.length, section: sections[k % sections.length] });
  const keyPoints = Array.from({ length: clamp(sections.length, 3, 12) }, (_, k) => {
    const { index, section } = pick(k);
    return `重點 ${k + 1}（第 ${index + 1} 段）：${snippet(section.body, 200)}`;
  });
  const quiz = Array.from({ length: clamp(sections.length, 4, 16) }, (_, k) => {
    const { index, section } = pick(k);
    return {
      question: `第 ${index + 1} 段主要說明什麼？（第 ${k + 1} 題）`,
      options: ['A', 'B', 'C', 'D'].map((letter, option) =>
        option === k % 4 ? `${letter}. ${snippet(section.body, 300)}` : `${letter}. 與第 ${index + 1} 段無關的敘述`,
      ),
      correctOptionIndex: k % 4,
      explanation: `依據第 ${index + 1} 段：${snippet(section.body, 800)}`,
      sectionIndex: index,
    };
  });
  const flashcards = Array.from({ length: clamp(sections.length * 2, 6, 28) }, (_, k) => {
    const { index, section } = pick(k);
    return {
      front: `${snippet(section.heading ?? '', 200) || `第 ${index + 1} 段`}（卡片 ${k + 1}）`,
      back: snippet(section.body, 1_000),
      sectionIndex: index,
    };
  });
  return { response: { taskId: request.taskId, keyPoints, quiz, flashcards }, ...standInIdentity };
}

export function conceptMapResult(request: ConceptMapInput, translate: Translator = renderTranslation) {
  const target = request.targetLanguage ?? 'zh-TW';
  const blocks = readableBlocks(request.blocks);
  // The service names each node in the language it was asked for, as it writes every other answer.
  const nodes = Array.from({ length: clamp(blocks.length, 2, 60) }, (_, k) => {
    const block = blocks[k % blocks.length];
    return { id: `n${k + 1}`, label: `${snippet(translate(block.text, target), 60)}（${k + 1}）`, sourceBlockIds: [block.blockId] };
  });
  const edges = nodes.slice(1).map((node, k) => ({
    id: `e${k + 1}`,
    from: nodes[k].id,
    to: node.id,
    label: '接著',
    sourceBlockIds: [...new Set([...nodes[k].sourceBlockIds, ...node.sourceBlockIds])],
  }));
  return { response: { title: clip(request.scope.label, 200), nodes, edges }, ...standInIdentity };
}

const figureLabel = /^\s*((fig(?:ure)?\.?|table|圖|表)\s*[0-9]+(?:[.-][0-9]+)*)/i;

export function pageLayout(request: LayoutInput) {
  const figures = request.blocks.flatMap((block) => {
    const match = figureLabel.exec(block.text);
    if (!match) return [];
    const table = /^(table|表)$/i.test(match[2]);
    return [
      {
        figureLabel: match[1],
        kind: table ? 'table' : 'figure',
        anchorBlockId: block.id,
        captionBlockId: block.id,
        confidence: 0.9,
      },
    ];
  });
  return { pageIndex: request.pageIndex, figures };
}

export function ocrPage(request: OcrInput) {
  return {
    pageIndex: request.pageIndex,
    lines: [
      {
        text: `Recognised text of page ${request.pageIndex + 1}.`,
        rect: { x: 0.1, y: 0.1, width: 0.8, height: 0.04 },
        kind: 'heading',
      },
      {
        text: `The page image held ${request.image.length} characters of data.`,
        rect: { x: 0.1, y: 0.16, width: 0.8, height: 0.04 },
        kind: 'paragraph',
      },
    ],
  };
}

export function outlineResult(request: OutlineInput, translate: Translator = renderTranslation) {
  const target = request.targetLanguage ?? 'zh-TW';
  return {
    taskId: request.taskId,
    titles: request.titles.map((title) => ({ id: title.id, title: clip(translate(title.title, target), 300) })),
    ...standInIdentity,
  };
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => `&#${character.charCodeAt(0)};`);
}

export function articleCapture(url: string, capturedAt: string) {
  let address: URL;
  try {
    address = new URL(url);
  } catch {
    throw new StandInRequestError(400, 'invalid_url', 'The article address does not parse.');
  }
  if (address.protocol !== 'http:' && address.protocol !== 'https:') {
    throw new StandInRequestError(400, 'invalid_url', 'Only http and https articles can be imported.');
  }
  const title = `Stand-in article from ${address.hostname}`;
  const paragraphs = [
    `This article stands in for ${address.href}. The stand-in service never fetches the address itself.`,
    'Its text is long enough to be taken for the main content of the page by a readability pass, which needs a few sentences of ordinary prose before it trusts a block of text.',
    'A second paragraph keeps the structure realistic: headings, paragraphs and a short list are what a captured article usually carries.',
  ];
  const html =
    `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head><body>` +
    `<article><h1>${escapeHtml(title)}</h1>${paragraphs.map((text) => `<p>${escapeHtml(text)}</p>`).join('')}` +
    '<ul><li>First point</li><li>Second point</li></ul></article></body></html>';
  return { url: address.href, capturedAt, html, contentType: 'text/html; charset=utf-8' };
}
