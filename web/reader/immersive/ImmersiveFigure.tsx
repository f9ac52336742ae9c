// One figure of the immersive page: the picture with its two controls, the folded caption, and
// the enlarged view. A touch or pen tap first reveals the controls; a mouse click opens at once.
import type { PointerEvent as ReactPointerEvent, SyntheticEvent } from 'react';
import { AccessibleModal, FormulaText } from '../../app';
import { figureCaptionTranslation } from '../../pdf';
import type { PageFigure } from '../../pdf';
import type { CaptionTranslation } from '../../store';

export interface ImmersiveFigureProps {
  figure: PageFigure;
  captionTranslations: readonly CaptionTranslation[];
  controlsRevealed: boolean;
  enlarged: boolean;
  onFramePointerDown(event: ReactPointerEvent): void;
  onFrameTap(): void;
  onEnlarge(): void;
  onCloseEnlarged(): void;
  onOpenSource(page: number): void;
}

/** A press or click on a control stays with the control. */
function keepFromFrame(event: SyntheticEvent) {
  event.stopPropagation();
}

function SourceCaption({ text }: { text: string }) {
  return (
    <details className="inline-flow-figure-source">
      <summary>核對原文圖說</summary>
      <p lang="en">{text}</p>
    </details>
  );
}

export function ImmersiveFigure({
  figure,
  captionTranslations,
  controlsRevealed,
  enlarged,
  onFramePointerDown,
  onFrameTap,
  onEnlarge,
  onCloseEnlarged,
  onOpenSource,
}: ImmersiveFigureProps) {
  const caption = figureCaptionTranslation(figure, captionTranslations);
  const page = figure.pageIndex;
  const sourceCaption = caption.translated && figure.captionText ? figure.captionText : undefined;
  const captionText = (text: string) => (caption.translated ? <FormulaText text={text} /> : text);
  return (
    <figure className="inline-flow-figure">
      <div
        className="inline-flow-figure-frame"
        data-controls={controlsRevealed ? '' : undefined}
        onPointerDown={onFramePointerDown}
        onClick={onFrameTap}
      >
        <img src={figure.imageDataUrl} alt={caption.text ?? `第 ${page + 1} 頁的圖表`} />
        <div className="inline-flow-figure-controls" onPointerDown={keepFromFrame} onClick={keepFromFrame}>
          <button type="button" className="overlay-button" title="點擊放大圖表" onClick={onEnlarge}>
            {' 點擊放大'}
          </button>
          <button type="button" className="overlay-button" title="切換回 PDF 原頁檢視" onClick={() => onOpenSource(page)}>
            {' 原頁對照'}
          </button>
        </div>
      </div>
      {caption.text ? (
        <details className="inline-flow-figure-caption">
          <summary>{caption.translated ? '圖說譯文' : '原文圖說'}</summary>
          <p className="inline-flow-figure-status">{caption.translated ? '已提供圖說譯文；圖內文字保留原件' : '尚無圖說譯文，先保留原文'}</p>
          <p>
            {captionText(caption.text)}
            {` · 原文第 ${page + 1} 頁`}
          </p>
          {sourceCaption ? <SourceCaption text={sourceCaption} /> : null}
        </details>
      ) : null}
      <AccessibleModal
        open={enlarged}
        onClose={onCloseEnlarged}
        ariaLabel="圖表高解析檢視"
        closeOnBackdrop
        overlayClassName="inline-flow-figure-overlay"
        surfaceClassName="inline-flow-figure-modal"
      >
        <header className="inline-flow-figure-modal-header">
          <h2>第 {page + 1} 頁圖表高解析檢視</h2>
          <button
            type="button"
            onClick={() => {
              onCloseEnlarged();
              onOpenSource(page);
            }}
          >
            {' 前往原頁'}
          </button>
          <button type="button" onClick={onCloseEnlarged}>
            關閉
          </button>
        </header>
        <img src={figure.imageDataUrl} alt={caption.text ?? '圖表高解析預覽'} />
        {caption.text ? (
          <p>
            {caption.translated ? '中文圖說' : '原文圖說'}：{captionText(caption.text)}
          </p>
        ) : null}
        {sourceCaption ? <SourceCaption text={sourceCaption} /> : null}
      </AccessibleModal>
    </figure>
  );
}
