// What the chapter rail calls a chapter's kind of content.
import type { ContentType } from '../../store';

export const contentTypeLabels: Record<ContentType, string> = {
  comparison: '比較型',
  mechanism: '機轉型',
  criteria: '標準型',
  procedure: '流程型',
  narrative: '敘述型',
};
