// One translated page of the chapter flow: its passages as continuous text, the figures beside
// the passages that mention them, the reader's corrections in place of the model's text, and a
// tool sheet per passage.
import { Fragment, memo, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent, type PointerEvent } from 'react';
import { assignFiguresToSections, figureCaptionText, orderedPageFigures } from '../../pdf';
import { type PageFigure, type AnalysedDocument, usePageFigureImages } from '../../pdf';
import { useFigurePlacements } from '../../pdf';
import type { LearningResponse, UserOverride } from '../../store';
import { sourceOnlyLabel, sourceOnlyReason } from '../../translation';
import type { TranslationOverrideTarget } from '../../translation';
import { FormulaText } from '../../app';
import { readingTextAttributes } from '../selection/readingMarkup';
import { ImmersiveFigure } from './ImmersiveFigure';
import { immersivePassages, type ImmersivePassage } from './immersivePassages';
import { clickToggles, movePress, startPress, type PassagePress } from './passagePress';
import { PassageSheet, type ExcerptAction } from './PassageSheet';
import { figureTapAction } from './passageComparison';
import { ImmersiveListing } from './ImmersiveListing';
import { listingSlots, type PageListing } from './pageSources';
import { usePageSources } from './usePageSources';
import './immersive.css';

export interface ImmersiveTranslationPageProps {
  document: AnalysedDocument | null | undefined;
  documentId: string;
  pageIndex: number;
  response: LearningResponse;
  chapterTitle?: string | null;
  onOpenSource(page: number): void;
  onCaptureExcerpt?: ExcerptAction;
  onCreateCard?: ExcerptAction;
  onExplainExcerpt?: ExcerptAction;
  documentHash?: string;
  userOverrides?: readonly UserOverride[];
  onEditTranslation?(target: TranslationOverrideTarget): void;
  translationLanguage?: string;
}

const noOverrides: readonly UserOverride[] = [];

function hasSelectedText(): boolean {
  return (window.getSelection()?.toString() ?? '').trim() !== '';
}

function ImmersiveTranslationPageView({
  document: pdf,
  documentId,
  pageIndex,
  response,
  chapterTitle,
  onOpenSource,
  onCaptureExcerpt,
  onCreateCard,
  onExplainExcerpt,
  documentHash,
  userOverrides = noOverrides,
  onEditTranslation,
  translationLanguage = 'zh-Hant',
}: ImmersiveTranslationPageProps) {
  const { texts: paragraphTexts, positions, listings } = usePageSources(pdf, documentId, pageIndex);
  const figures = usePageFigureImages(pdf, documentId, pageIndex);
  const placements = useFigurePlacements(pdf, documentId, pageIndex);
  const [enlargedFigure, setEnlargedFigure] = useState<string>();
  const [revealedFigure, setRevealedFigure] = useState<string>();
  const figurePointer = useRef<string>(undefined);
  const [openPassage, setOpenPassage] = useState<number>();
  const press = useRef<PassagePress>(undefined);

  const sourceOnly = response.verificationStatus === 'source-only';
  const captionTranslations = response.captionTranslations;

  const { passages, listingsAt, leftover } = useMemo(() => {
    const captions = [
      ...captionTranslations.map((entry) => entry.translation),
      ...figures.map((figure) => figureCaptionText(figure, captionTranslations) ?? ''),
    ].filter((caption) => caption.trim() !== '');
    const figuresBySection = sourceOnly
      ? new Map<number, PageFigure[]>()
      : assignFiguresToSections(
          response.sections.map((section) => ({ body: section.body, evidenceBlockIds: section.evidence.map((entry) => entry.blockId) })),
          figures,
          placements,
        );
    const built = immersivePassages({
      pageIndex,
      response,
      chapterTitle,
      captions,
      userOverrides,
      documentHash,
      translationLanguage,
      figuresBySection,
      paragraphTexts,
    });
    const taken = new Set(built.flatMap((passage) => passage.figures.map((figure) => figure.figureId)));
    const rest = sourceOnly ? orderedPageFigures(figures, placements) : figures.filter((figure) => !taken.has(figure.figureId));
    // Listings are shown as they are, each before the first passage that rests on text after it.
    const slots = listingSlots(built, positions, listings);
    const listingsAt = built.map(() => [] as PageListing[]).concat([[]]);
    listings.forEach((listing, index) => listingsAt[slots[index]].push(listing));
    return { passages: built, listingsAt, leftover: rest.filter((figure) => figure.imageDataUrl !== undefined) };
  }, [response, captionTranslations, figures, placements, sourceOnly, pageIndex, chapterTitle, userOverrides, documentHash, translationLanguage, paragraphTexts, positions, listings]);

  const toggle = (sectionIndex: number) => {
    if (hasSelectedText()) return;
    setOpenPassage((open) => (open === sectionIndex ? undefined : sectionIndex));
  };

  const figureView = (figure: PageFigure) => (
    <ImmersiveFigure
      key={figure.figureId}
      figure={figure}
      captionTranslations={captionTranslations}
      controlsRevealed={revealedFigure === figure.figureId}
      enlarged={enlargedFigure === figure.figureId}
      onFramePointerDown={(event) => {
        figurePointer.current = event.pointerType;
      }}
      onFrameTap={() => {
        const action = figureTapAction(figurePointer.current, revealedFigure === figure.figureId);
        figurePointer.current = undefined;
        if (action === 'reveal') setRevealedFigure(figure.figureId);
        else setEnlargedFigure(figure.figureId);
      }}
      onEnlarge={() => setEnlargedFigure(figure.figureId)}
      onCloseEnlarged={() => setEnlargedFigure(undefined)}
      onOpenSource={onOpenSource}
    />
  );

  const listingView = (listing: PageListing) => <ImmersiveListing key={listing.blockId} listing={listing} />;

  const passageView = (passage: ImmersivePassage) => {
    const i = passage.sectionIndex;
    const open = openPassage === i;
    const textEvents = {
      // Press times are read from the page's clock as the event is handled, the clock timers use too.
      onPointerDown: (event: PointerEvent) => {
        press.current = startPress(i, event.clientX, event.clientY, performance.now(), !event.isPrimary || event.button !== 0);
      },
      onPointerMove: (event: PointerEvent) => {
        if (press.current) press.current = movePress(press.current, event.clientX, event.clientY);
      },
      onPointerCancel: () => {
        if (press.current) press.current = { ...press.current, cancelled: true };
      },
      onClick: (event: MouseEvent) => {
        if (clickToggles(press.current, i, performance.now(), event.detail === 0)) toggle(i);
        press.current = undefined;
      },
      onKeyDown: (event: KeyboardEvent) => {
        if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
        event.preventDefault();
        toggle(i);
      },
    };
    return (
      <section key={i} className="immersive-passage" data-heading-only={passage.headingOnly ? '' : undefined}>
        {passage.heading ? (
          <h3>
            <FormulaText text={passage.heading} />
          </h3>
        ) : null}
        {passage.terms ? (
          <dl className="immersive-key-terms">
            {passage.terms.map((term, position) => (
              <div key={position}>
                <dt>
                  <FormulaText text={term.term} />
                </dt>
                <dd>
                  <FormulaText text={term.definition} />
                </dd>
              </div>
            ))}
          </dl>
        ) : null}
        {passage.text ? (
          <div
            className="immersive-translation-text"
            {...readingTextAttributes(sourceOnly ? 'original' : 'translation', passage.sources)}
            role="button"
            tabIndex={0}
            aria-haspopup="dialog"
            aria-expanded={open}
            data-selected={open ? '' : undefined}
            {...textEvents}
          >
            <FormulaText text={passage.text} />
          </div>
        ) : null}
        {passage.edited ? (
          <p className="immersive-correction-note">
            已自行編輯{passage.conflict ? ' · AI 譯文已更新，仍保留你的編輯' : ''}
          </p>
        ) : null}
        {passage.figures.map(figureView)}
        {open && passage.sourceText.trim() !== '' ? (
          <PassageSheet
            passage={passage}
            sourceOnly={sourceOnly}
            onClose={() => setOpenPassage(undefined)}
            onOpenSource={onOpenSource}
            onEditTranslation={onEditTranslation}
            onExplainExcerpt={onExplainExcerpt}
            onCaptureExcerpt={onCaptureExcerpt}
            onCreateCard={onCreateCard}
          />
        ) : null}
      </section>
    );
  };

  return (
    <article className="immersive-translation" data-page-index={pageIndex} aria-label={`第 ${pageIndex + 1} 頁中文內容`}>
      {sourceOnly ? (
        <>
          <p className="immersive-source-only-chip">{sourceOnlyLabel(sourceOnlyReason(response.warnings))}</p>
          {leftover.map(figureView)}
        </>
      ) : null}
      <div className="immersive-passages">
        {passages.map((passage, index) => (
          <Fragment key={passage.sectionIndex}>
            {listingsAt[index].map(listingView)}
            {passageView(passage)}
          </Fragment>
        ))}
        {listingsAt[passages.length].map(listingView)}
      </div>
      {sourceOnly ? null : leftover.map(figureView)}
    </article>
  );
}

export const ImmersiveTranslationPage = memo(ImmersiveTranslationPageView);
export default ImmersiveTranslationPage;
