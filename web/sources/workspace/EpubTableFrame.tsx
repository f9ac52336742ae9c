import type { ReadableBlock } from '../store/readableDocument';

export const tableFramePolicy = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'none'; base-uri 'none';";
const tableFrameStyle =
  'body{font:16px/1.6 system-ui;margin:12px;color:#111217;background:white}table{border-collapse:collapse;max-width:100%}td,th{padding:8px;border:1px solid #e3e5eb}img{max-width:100%}';

/** The inline document of a table frame: the policy, the viewport and the style sheet, then the table as it stands. */
export function tableFrameDocument(sourceHtml: string): string {
  return (
    '<!DOCTYPE html><html><head>' +
    `<meta http-equiv="Content-Security-Policy" content="${tableFramePolicy}">` +
    '<meta name="viewport" content="width=device-width,initial-scale=1">' +
    `<style>${tableFrameStyle}</style></head><body>${sourceHtml}</body></html>`
  );
}

/** A book's own table, in a frame that runs nothing and loads nothing but inline styles and data images. */
export function EpubTableFrame({ block, expanded = false }: { block: ReadableBlock; expanded?: boolean }) {
  return (
    <iframe
      className={expanded ? 'epub-source-table expanded' : 'epub-source-table'}
      title={block.alt ?? '書內原始表格'}
      sandbox=""
      referrerPolicy="no-referrer"
      srcDoc={tableFrameDocument(block.sourceHtml ?? '')}
    />
  );
}
