// A batch's answer checked against its source: every section must quote, verbatim up to white
// space, a block of the batch; the quotes that do are kept, the answer becomes one part of the
// segment's chapter.
import type { ContentBlock, LearningResponse, OverviewChapter, OverviewSourceReference } from '../../store';
import { BookOverviewError, overviewMessages } from './overviewErrors';
import { distinctOverviewReferences } from './overviewProfile';
import { pageRangeTitle } from './overviewSegments';

const whiteSpace = /\s+/gu;

function withoutWhiteSpace(text: string): string {
  return text.replace(whiteSpace, '');
}

function evidenceFailure(): BookOverviewError {
  return new BookOverviewError('overview-evidence', overviewMessages.evidence);
}

export function verifyOverviewEvidence(
  response: LearningResponse,
  batch: readonly ContentBlock[],
  segmentId: string,
  first: number,
  last: number,
): OverviewChapter {
  if (response.verificationStatus === 'source-only') {
    throw new BookOverviewError('overview-source-only', overviewMessages.sourceOnly);
  }
  // A block cut into slices is one text again: a quote may run across the cut.
  const texts = new Map<string, { pageIndex: number; text: string }>();
  for (const block of batch) {
    const known = texts.get(block.blockId);
    texts.set(block.blockId, { pageIndex: block.pageIndex, text: (known?.text ?? '') + withoutWhiteSpace(block.text) });
  }
  const kept: OverviewSourceReference[] = [];
  for (const section of response.sections) {
    let found = false;
    for (const evidence of section.evidence) {
      const source = texts.get(evidence.blockId);
      // A quote naming a block outside the batch is no quote of this source; the section stands on
      // its other quotes.
      if (!source || source.pageIndex !== evidence.pageIndex) continue;
      const excerpt = withoutWhiteSpace(evidence.excerpt);
      if (excerpt === '' || !source.text.includes(excerpt)) continue;
      kept.push({ blockId: evidence.blockId, pageIndex: evidence.pageIndex, excerpt: evidence.excerpt });
      found = true;
    }
    if (!found) throw evidenceFailure();
  }
  const references = distinctOverviewReferences(kept);
  return {
    sectionId: segmentId,
    title: pageRangeTitle(first, last),
    summary: response.sections.map((section) => `${section.heading}\n${section.body}`).join('\n\n'),
    keyPoints: response.sections.map((section) => section.heading),
    pageStart: first,
    pageEnd: last,
    ...(references.length > 0 ? { sourceReferences: references } : {}),
    verificationStatus: response.verificationStatus,
  };
}
