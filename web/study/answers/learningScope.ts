// What the reading assistant asks about: the scope of a request, and a selection as a content block.
import type { ContentBlock, DocumentSection, ReadingScope, SourceAnchor } from '../../store';

export type ScopeRange = Pick<DocumentSection, 'sectionId' | 'title' | 'pageStart' | 'pageEnd'>;

export function buildLearningScope(
  kind: ReadingScope['kind'],
  documentId: string,
  page: number,
  anchor: SourceAnchor | undefined,
  section: ScopeRange | undefined,
  chapter: ScopeRange | undefined,
): ReadingScope {
  if (kind === 'selection' && anchor) {
    const at = anchor.pageIndex;
    return { kind: 'selection', documentId, label: `選取內容，第 ${at + 1} 頁`, pageStart: at, pageEnd: at, anchorIds: [anchor.anchorId] };
  }
  const range = kind === 'chapter' ? chapter : section;
  if (range) {
    return {
      kind: kind === 'chapter' ? 'chapter' : 'section',
      documentId,
      label: range.title,
      pageStart: range.pageStart,
      pageEnd: range.pageEnd,
      sectionId: range.sectionId,
      anchorIds: [],
    };
  }
  return { kind: 'section', documentId, label: `目前頁面，第 ${page + 1} 頁`, pageStart: page, pageEnd: page, anchorIds: [] };
}

/** The selection of an anchor as a paragraph block of its page. */
export function anchorAsContentBlock(anchor: SourceAnchor): ContentBlock {
  return {
    blockId: anchor.anchorId,
    documentId: anchor.documentId,
    pageIndex: anchor.pageIndex,
    kind: 'paragraph',
    source: 'pdf-text-layer',
    text: anchor.selectedText,
    rect: anchor.rects[0] ?? { x: 0, y: 0, width: 1, height: 1 },
    readingOrder: 0,
    confidence: 1,
  };
}
