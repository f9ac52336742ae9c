// Pages shown in their source language (tables, figure pages, references): their notices, the
// warning that marks them, and the response built for them without any model text.
import { isBareCellBlock, isCitationBlock } from '../../pdf';
import {
  leadingUnits,
  learningResponseSchema,
  MAX_LEARNING_SECTIONS,
  type ContentBlock,
  type LearningMode,
  type LearningResponse,
} from '../../store';

export type SourceOnlyReason = 'tabular' | 'figure' | 'references';

interface SourceOnlyTexts {
  notice: string;
  heading: string;
  label: string;
}

const textsByReason: Readonly<Record<SourceOnlyReason, SourceOnlyTexts>> = {
  tabular: { notice: '本頁為數據表格，保留原文呈現。', heading: '原表', label: '原文' },
  figure: { notice: '本頁為圖表頁，保留原文呈現。', heading: '原圖', label: '原文' },
  references: { notice: '參考文獻，保留原文呈現。', heading: '原文', label: '參考文獻' },
};
const otherTexts: SourceOnlyTexts = { notice: '保留原文呈現。', heading: '原表', label: '原文' };

const warningPrefix = 'source-reason:';
const followUp = '圖表保留原貌，可對照原頁查看。';
const maxExcerptLength = 320;

function textsFor(reason: string | undefined): SourceOnlyTexts {
  return reason !== undefined && Object.hasOwn(textsByReason, reason)
    ? textsByReason[reason as SourceOnlyReason]
    : otherTexts;
}

export function sourceOnlyNotice(reason: string | undefined): string {
  return textsFor(reason).notice;
}

/** The label views put on a source-only page. */
export function sourceOnlyLabel(reason: string | undefined): string {
  return textsFor(reason).label;
}

/** The warning that marks a source-only page; "figure" when no reason is given. */
export function sourceOnlyWarning(reason: string | undefined): string {
  return `${warningPrefix}${reason ?? 'figure'}`;
}

/** The reason of a source-only page from its response's warnings, when it is a known one. */
export function sourceOnlyReason(warnings: readonly string[]): SourceOnlyReason | undefined {
  const first = warnings[0];
  if (first === undefined || !first.startsWith(warningPrefix)) return undefined;
  const reason = first.slice(warningPrefix.length);
  return Object.hasOwn(textsByReason, reason) ? (reason as SourceOnlyReason) : undefined;
}

/**
 * The warnings with every source-reason warning replaced by the one for this reason, placed first
 * so that `sourceOnlyReason` finds it whatever else the service warned about.
 */
export function withSourceOnlyWarning(warnings: readonly string[], reason: string | undefined): string[] {
  return [sourceOnlyWarning(reason), ...warnings.filter((warning) => !warning.startsWith(warningPrefix))];
}

function isCaptionOrFootnote(block: ContentBlock): boolean {
  return (block.kind === 'caption' || block.kind === 'footnote') && block.text.trim() !== '';
}

/**
 * The caption and footnote blocks with text that are not bare table cells nor entries of a
 * reference list (held back like a translated page's citations): what a source-only page translates.
 */
export function captionFootnoteBlocks(blocks: readonly ContentBlock[]): ContentBlock[] {
  return blocks.filter((block) => isCaptionOrFootnote(block) && !isBareCellBlock(block) && !isCitationBlock(block));
}

function excerptOf(text: string): string {
  return leadingUnits(text.replace(/\s+/gu, ' ').trim(), maxExcerptLength) || '原表';
}

export interface SourceOnlyResponseInput {
  taskId: string;
  mode: LearningMode;
  label: string;
  pageIndex: number;
  reason?: string;
  blocks: readonly ContentBlock[];
}

/** The response of a source-only page without model text: its captions and footnotes, or the notice. */
export function sourceOnlyResponse({ taskId, mode, label, pageIndex, reason, blocks }: SourceOnlyResponseInput): LearningResponse {
  const texts = textsFor(reason);
  const notes = blocks.filter(isCaptionOrFootnote).slice(0, MAX_LEARNING_SECTIONS);
  const sections =
    notes.length > 0
      ? notes.map((block) => ({
          heading: block.kind === 'caption' ? '圖表說明' : '註釋',
          body: block.text.trim(),
          evidence: [{ blockId: block.blockId, pageIndex: block.pageIndex, excerpt: excerptOf(block.text) }],
        }))
      : [{ heading: texts.heading, body: texts.notice, evidence: [noticeEvidence(blocks, taskId, pageIndex, texts.notice)] }];
  return learningResponseSchema.parse({
    taskId,
    mode,
    title: label.trim() || texts.notice,
    summary: texts.notice,
    method: 'faithful-translation',
    sections,
    followUp,
    verificationStatus: 'source-only',
    verificationIssues: [],
    warnings: [sourceOnlyWarning(reason)],
  });
}

function noticeEvidence(blocks: readonly ContentBlock[], taskId: string, pageIndex: number, notice: string) {
  const first = blocks.find((block) => block.text.trim() !== '');
  return first
    ? { blockId: first.blockId, pageIndex: first.pageIndex, excerpt: excerptOf(first.text) }
    : { blockId: taskId, pageIndex, excerpt: notice };
}
