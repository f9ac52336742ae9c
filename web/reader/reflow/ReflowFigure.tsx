// One figure of the reflowed page: a placeholder while its image is made, then the image with its
// caption and the enlarged view.
import { useState } from 'react';
import { figureCaptionTranslation, type PageFigure } from '../../pdf';
import { AccessibleModal, FormulaText } from '../../app';
import type { CaptionTranslation } from '../../store';

export interface ReflowFigureProps {
  figure: PageFigure;
  pageIndex: number;
  /** The page's height divided by its width. */
  pageRatio: number;
  captionTranslations: readonly CaptionTranslation[];
  onOpenOriginalPage?(): void;
}

export function ReflowFigure({ figure, pageIndex, pageRatio, captionTranslations, onOpenOriginalPage }: ReflowFigureProps) {
  const [enlarged, setEnlarged] = useState(false);
  const caption = figureCaptionTranslation(figure, captionTranslations);
  if (!figure.imageDataUrl) {
    const ratio = (figure.rect.width / figure.rect.height) / pageRatio;
    return <div className="reflow-figure-placeholder" style={{ aspectRatio: String(ratio) }} aria-hidden="true" />;
  }
  const image = figure.imageDataUrl;
  return (
    <figure className="reflow-figure">
      <div className="reflow-figure-frame" onClick={() => setEnlarged(true)}>
        <img src={image} alt={caption.text ?? `第 ${pageIndex + 1} 頁的圖表`} />
        <div className="reflow-figure-controls">
          <button
            type="button"
            className="overlay-button"
            title="點擊放大圖表"
            onClick={(event) => {
              event.stopPropagation();
              setEnlarged(true);
            }}
          >
            {' 點擊放大'}
          </button>
          {onOpenOriginalPage ? (
            <button
              type="button"
              className="overlay-button"
              title="切換回 PDF 原頁檢視"
              onClick={(event) => {
                event.stopPropagation();
                onOpenOriginalPage();
              }}
            >
              {' 原頁對照'}
            </button>
          ) : null}
        </div>
      </div>
      {caption.text ? (
        <details className="reflow-figure-caption">
          <summary>{caption.translated ? '圖說譯文' : '原文圖說'}</summary>
          <p>{caption.translated ? <FormulaText text={caption.text} /> : caption.text}</p>
          {caption.translated && figure.captionText ? (
            <details className="reflow-figure-source-caption">
              <summary>核對原文圖說</summary>
              <p lang="en">{figure.captionText}</p>
            </details>
          ) : null}
        </details>
      ) : null}
      <AccessibleModal
        open={enlarged}
        onClose={() => setEnlarged(false)}
        ariaLabel="圖表高解析檢視"
        closeOnBackdrop
        overlayClassName="reflow-figure-overlay"
        surfaceClassName="reflow-figure-modal"
      >
        <header className="reflow-figure-modal-header">
          <h2>第 {pageIndex + 1} 頁圖表高解析檢視</h2>
          {onOpenOriginalPage ? (
            <button
              type="button"
              onClick={() => {
                setEnlarged(false);
                onOpenOriginalPage();
              }}
            >
              {' 前往原頁'}
            </button>
          ) : null}
          <button type="button" aria-label="關閉" onClick={() => setEnlarged(false)}>
            ×
          </button>
        </header>
        <img src={image} alt={caption.text ?? '圖表高解析預覽'} />
        {caption.text ? (
          <p>
            圖表說明：{caption.translated ? <FormulaText text={caption.text} /> : caption.text}
          </p>
        ) : null}
      </AccessibleModal>
    </figure>
  );
}
