// The figures of an answer section: those on its evidence pages whose caption block is among its
// evidence, with the translated caption when the answer has one.
import { figureCaptionTranslation, usePageFigureImages, type AnalysedDocument } from '../../pdf';
import type { CaptionTranslation } from '../../store';

interface SectionFiguresProps {
  document: AnalysedDocument;
  documentId: string;
  blockIds: readonly string[];
  pages: readonly number[];
  captionTranslations: readonly CaptionTranslation[];
}

function PageFigures({ document, documentId, blockIds, page, captionTranslations }: Omit<SectionFiguresProps, 'pages'> & { page: number }) {
  const figures = usePageFigureImages(document, documentId, page).filter(
    (figure) => figure.imageDataUrl && figure.captionBlockId !== undefined && blockIds.includes(figure.captionBlockId),
  );
  return figures.map((figure) => {
    const caption = figureCaptionTranslation(figure, captionTranslations);
    const translated = caption.translated ? caption.text : undefined;
    return (
      <figure key={figure.figureId} className="section-figure">
        <img src={figure.imageDataUrl} alt={translated ?? `第 ${page + 1} 頁圖表`} />
        <figcaption>
          {translated ? `${translated} · ` : ''}原文第 {page + 1} 頁
        </figcaption>
      </figure>
    );
  });
}

export function SectionFigures({ pages, ...rest }: SectionFiguresProps) {
  return pages.map((page) => <PageFigures key={page} page={page} {...rest} />);
}
