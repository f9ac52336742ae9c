import type { CaptionTranslation, PageLayout, PageLayoutFigure } from '../../store';
import { collapseWhiteSpace } from '../lines/whiteSpace';
import type { PageFigure } from './extractPageFigures';

/** A layout figure of the service paired with the page figure it describes. */
export interface FigurePlacement {
  placement: PageLayoutFigure;
  figure: PageFigure;
}

/** A figure or table label: whether it is a table's, and its number as printed (3, 2.1, 4–2). */
export interface FigureLabel {
  table: boolean;
  number: string;
}

export interface FigureCaption {
  text: string | undefined;
  translated: boolean;
}

/** A translated passage as placement reads it: its text and the source blocks it rests on. */
export interface PlacementSection {
  body: string;
  evidenceBlockIds: readonly string[];
}

const CAPTION_LABEL = /^(fig(?:ure)?|table|tab|plate|scheme|圖|图|図|表)\.?\s*(\d{1,2}(?:[.–—-]\d{1,3})*)/iu;
const TABLE_WORD = /^(?:table|tab|表)$/iu;
const NUMBER_SEPARATOR = /[.–—-]/u;

function collapsed(text: string): string {
  return collapseWhiteSpace(text).toLowerCase();
}

/** Pairs each layout figure with the first unplaced page figure of the same caption block, else whose caption holds its label. */
export function matchFigurePlacements(
  layout: PageLayout | null | undefined,
  figures: readonly PageFigure[],
): FigurePlacement[] {
  if (!layout || layout.figures.length === 0 || figures.length === 0) return [];
  const placed = new Set<PageFigure>();
  const placements: FigurePlacement[] = [];
  for (const placement of layout.figures) {
    const label = collapsed(placement.figureLabel);
    const unplaced = figures.filter((figure) => !placed.has(figure));
    const figure =
      (placement.captionBlockId !== null
        ? unplaced.find((candidate) => candidate.captionBlockId === placement.captionBlockId)
        : undefined) ??
      (label !== ''
        ? unplaced.find((candidate) => candidate.captionText !== undefined && collapsed(candidate.captionText).includes(label))
        : undefined);
    if (figure) {
      placed.add(figure);
      placements.push({ placement, figure });
    }
  }
  return placements;
}

/** The page's figures in display order: the placed ones in the order of their placements, then the rest. */
export function orderedPageFigures(figures: readonly PageFigure[], placements: readonly FigurePlacement[]): PageFigure[] {
  const seen = new Set<string>();
  const ordered: PageFigure[] = [];
  for (const figure of [...placements.map((p) => p.figure), ...figures]) {
    if (seen.has(figure.figureId)) continue;
    seen.add(figure.figureId);
    ordered.push(figure);
  }
  return ordered;
}

/** The label a caption opens with ("Figure 3", "Tab. 2.1", "圖 4"), or nothing. */
export function parseFigureLabel(caption: string | null | undefined): FigureLabel | undefined {
  const match = CAPTION_LABEL.exec((caption ?? '').trim());
  if (!match) return undefined;
  return { table: TABLE_WORD.test(match[1]), number: match[2] };
}

function numberPattern(number: string): string {
  return [...number].map((char) => (NUMBER_SEPARATOR.test(char) ? '[.–—-]' : char.replace(/[^\d]/gu, '\\$&'))).join('');
}

/**
 * Whether a text refers to the figure or table of a label ("see Fig. 2", "表 2"). A figure label
 * of a plate or scheme is looked for under figure words. The number must not run on into a
 * longer one: "Fig. 2.1" does not mention figure 2, while "Figure 2." at a sentence end does.
 */
export function mentionsFigureLabel(text: string, label: FigureLabel): boolean {
  const words = label.table ? '(?:table|tab)\\.?|表' : '(?:figure|fig)\\.?|圖|图|図';
  return new RegExp(`(?:${words})\\s*${numberPattern(label.number)}(?![.–—-]?\\d)`, 'iu').test(text);
}

/** A figure's caption in the reader's language when the translated page has it, else its source caption. */
export function figureCaptionTranslation(
  figure: Pick<PageFigure, 'captionBlockId' | 'captionText'>,
  captionTranslations: readonly CaptionTranslation[],
): FigureCaption {
  const usable = captionTranslations.filter((entry) => entry.translation.trim() !== '');
  if (figure.captionBlockId !== undefined) {
    const own = usable.find((entry) => entry.blockId === figure.captionBlockId);
    if (own) return { text: own.translation, translated: true };
  }
  const label = parseFigureLabel(figure.captionText);
  if (label) {
    const same = usable.filter((entry) => {
      const other = parseFigureLabel(entry.translation);
      return other !== undefined && other.table === label.table && other.number === label.number;
    });
    if (same.length === 1) return { text: same[0].translation, translated: true };
  }
  return { text: figure.captionText, translated: false };
}

export function figureCaptionText(
  figure: Pick<PageFigure, 'captionBlockId' | 'captionText'>,
  captionTranslations: readonly CaptionTranslation[],
): string | undefined {
  return figureCaptionTranslation(figure, captionTranslations).text;
}

/**
 * Which figures go with which translated section: a figure whose label a section mentions goes
 * with the first such section; else a placed figure goes with the first section whose evidence
 * holds its anchor block. Figures that no section takes are left to the caller.
 */
export function assignFiguresToSections(
  sections: readonly PlacementSection[],
  figures: readonly PageFigure[],
  placements: readonly FigurePlacement[],
): Map<number, PageFigure[]> {
  const assigned = new Map<number, PageFigure[]>();
  const taken = new Set<string>();
  const assign = (position: number, figure: PageFigure) => {
    taken.add(figure.figureId);
    assigned.set(position, [...(assigned.get(position) ?? []), figure]);
  };
  for (const figure of figures) {
    const label = parseFigureLabel(figure.captionText);
    if (!label) continue;
    const position = sections.findIndex((section) => mentionsFigureLabel(section.body, label));
    if (position >= 0) assign(position, figure);
  }
  for (const { placement, figure } of placements) {
    if (taken.has(figure.figureId)) continue;
    const position = sections.findIndex((section) => section.evidenceBlockIds.includes(placement.anchorBlockId));
    if (position >= 0) assign(position, figure);
  }
  return assigned;
}
