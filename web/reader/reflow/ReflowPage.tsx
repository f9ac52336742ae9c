// The page re-typeset in the reading column: its paragraphs in reading order, its figures where
// they stood, and the translated passages in place of the source they cite.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { AnalysedDocument, PageFigure } from '../../pdf';
import type { ContentBlock, LearningResponse } from '../../store';
import { FormulaText, prefersReducedMotion } from '../../app';
import { readingTextAttributes } from '../selection/readingMarkup';
import { loadReflowPage, type ReflowPageContent } from './loadReflowPage';
import { mapTranslationToBlocks } from './mapTranslationToBlocks';
import type { TranslationStatus } from './pageTranslationState';
import { ReflowBlock } from './ReflowBlock';
import { ReflowFigure } from './ReflowFigure';
import { reflowLayout } from './reflowLayout';
import './reflow.css';

export interface ReflowPageProps {
  document: AnalysedDocument;
  documentId: string;
  pageIndex: number;
  activeBlockId?: string | null;
  followActive?: boolean;
  onSelectBlock?(block: ContentBlock): void;
  onSaveBlock?(block: ContentBlock): void;
  onOpenOriginalPage?(): void;
  translation?: LearningResponse | null;
  translationStatus?: TranslationStatus;
}

type Loaded = { key: string; content: ReflowPageContent | undefined; figures: PageFigure[] };

const noFigures: PageFigure[] = [];

export function ReflowPage({
  document: pdf,
  documentId,
  pageIndex,
  activeBlockId,
  followActive = false,
  onSelectBlock,
  onSaveBlock,
  onOpenOriginalPage,
  translation,
  translationStatus = 'idle',
}: ReflowPageProps) {
  const key = `${documentId}:${pageIndex}`;
  const [loaded, setLoaded] = useState<Loaded>();
  const [saveBlockId, setSaveBlockId] = useState<string>();
  const rootRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let current = true;
    setSaveBlockId(undefined);
    setLoaded(undefined);
    loadReflowPage(pdf, documentId, pageIndex, {
      onBlocks: (content) => current && setLoaded({ key, content, figures: noFigures }),
      onFigures: (figures) => current && setLoaded((known) => (known?.key === key ? { ...known, figures } : known)),
      onPageBreaks: ({ blocks, continued }) =>
        current &&
        setLoaded((known) =>
          known?.key === key && known.content ? { ...known, content: { ...known.content, blocks, continued } } : known,
        ),
    }).catch((error: unknown) => {
      console.warn('無法重排這一頁', error);
      if (current) setLoaded({ key, content: undefined, figures: noFigures });
    });
    return () => {
      current = false;
    };
  }, [pdf, documentId, pageIndex, key]);

  const page = loaded?.key === key ? loaded : undefined;
  const blocks = page?.content?.blocks;
  const maps = useMemo(() => mapTranslationToBlocks(translation, blocks ?? []), [translation, blocks]);
  const figures = page?.figures ?? noFigures;
  const items = useMemo(() => reflowLayout(blocks ?? [], figures, maps), [blocks, figures, maps]);

  useEffect(() => {
    if (!followActive || !activeBlockId || !blocks) return;
    const element = rootRef.current?.querySelector(`[data-block-id="${CSS.escape(activeBlockId)}"]`);
    element?.scrollIntoView({ block: 'center', behavior: prefersReducedMotion() ? 'instant' : 'smooth' });
  }, [followActive, activeBlockId, blocks]);

  if (!page) {
    return (
      <div className="reflow-page reflow-page-loading" aria-busy="true">
        正在整理這一頁的排版…
      </div>
    );
  }
  // A page without text of its own still shows the passages its translation holds (read from its
  // recognition), as the chapter flow does.
  if (!blocks || (blocks.length === 0 && maps.unplaced.length === 0)) {
    return <div className="reflow-page reflow-page-empty">這一頁沒有可擷取的文字，請切換回原頁檢視。</div>;
  }
  const waiting = translationStatus === 'loading' && maps.textByBlockId.size === 0 && maps.unplaced.length === 0;
  const captionTranslations = translation?.captionTranslations ?? [];
  return (
    <div ref={rootRef} className="reflow-page">
      {waiting ? (
        <p className="reflow-status" role="status">
          正在翻譯這一頁；原文可先閱讀。
        </p>
      ) : null}
      {items.map((item) =>
        item.type === 'figure' ? (
          <ReflowFigure
            key={item.figure.figureId}
            figure={item.figure}
            pageIndex={pageIndex}
            pageRatio={page.content!.pageRatio}
            captionTranslations={captionTranslations}
            onOpenOriginalPage={onOpenOriginalPage}
          />
        ) : (
          <ReflowBlock
            key={item.block.blockId}
            block={item.block}
            passages={maps.textByBlockId.get(item.block.blockId)}
            active={item.block.blockId === activeBlockId}
            continuedFrom={item.block.blockId === page.content?.continued?.blockId ? page.content.continued.fromPage : undefined}
            pageTranslated={translation != null}
            saveShown={saveBlockId === item.block.blockId}
            onSelectBlock={onSelectBlock}
            onClickBlock={(block) => {
              onSelectBlock?.(block);
              if ((window.getSelection()?.toString() ?? '').trim() === '') setSaveBlockId(block.blockId);
            }}
            onSaveBlock={
              onSaveBlock &&
              ((block) => {
                setSaveBlockId(undefined);
                onSaveBlock(block);
              })
            }
          />
        ),
      )}
      {maps.unplaced.map((passage, position) => (
        <div key={`unplaced-${position}`} className="reflow-block">
          <div {...readingTextAttributes('translation', [{ pageIndex, excerpt: passage.source ?? passage.body }])}>
            <p>
              {passage.term ? (
                <strong className="reflow-lead-in">
                  <FormulaText text={passage.term} />{' '}
                </strong>
              ) : null}
              <FormulaText text={passage.body} />
            </p>
          </div>
        </div>
      ))}
    </div>
  );
}

export default ReflowPage;
