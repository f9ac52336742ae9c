// A listing of the page in the chapter flow: its lines as the source has them, in a monospaced
// block the reader can scroll; it is never translated.
import { readingTextAttributes } from '../selection/readingMarkup';
import type { PageListing } from './pageSources';

/** The most of a listing's text its reading source quotes (a selection inside it quotes itself). */
const maxSourceExcerpt = 320;

export function ImmersiveListing({ listing }: { listing: PageListing }) {
  const excerpt = listing.text.replace(/\s+/gu, ' ').trim().slice(0, maxSourceExcerpt);
  return (
    <pre
      className="source-listing immersive-listing"
      translate="no"
      dir="ltr"
      tabIndex={0}
      aria-label={`第 ${listing.pageIndex + 1} 頁程式碼（原文）`}
      {...readingTextAttributes('original', [{ pageIndex: listing.pageIndex, blockId: listing.blockId, excerpt }])}
    >
      {listing.text}
    </pre>
  );
}
