// Covers on the shelf: the stored cover image, else a cover drawn from the title's palette.
import type { CSSProperties } from 'react';
import { coverPaletteFor } from './coverPalettes';
import type { ShelfBook } from './shelfBook';

export interface GeneratedCoverProps {
  title: string;
  label?: string;
}

export function GeneratedCover({ title, label = '原文書' }: GeneratedCoverProps) {
  const palette = coverPaletteFor(title);
  const style: CSSProperties = {
    background: `linear-gradient(160deg, ${palette.from}, ${palette.to})`,
    color: palette.ink,
  };
  return (
    <span className="shelf-cover shelf-cover-generated" data-palette={palette.id} style={style} aria-hidden="true">
      <span className="shelf-cover-label">{label}</span>
      <span className="shelf-cover-title">{title}</span>
      <span className="shelf-cover-rule" />
      <span className="shelf-cover-brand">Quillmere</span>
    </span>
  );
}

export function BookCover({ book }: { book: Pick<ShelfBook, 'title' | 'coverDataUrl'> }) {
  if (!book.coverDataUrl) return <GeneratedCover title={book.title} />;
  return (
    <span className="shelf-cover shelf-cover-image" aria-hidden="true">
      <img src={book.coverDataUrl} alt="" />
    </span>
  );
}
