import { describe, expect, test } from 'vitest';
import type { PageLayoutFigure } from '../../store';
import type { PageFigure } from './extractPageFigures';
import {
  assignFiguresToSections,
  figureCaptionText,
  figureCaptionTranslation,
  matchFigurePlacements,
  mentionsFigureLabel,
  orderedPageFigures,
  parseFigureLabel,
} from './figurePlacement';

const id = (n: number) => `00000000-0000-8000-8000-${n.toString().padStart(12, '0')}`;

function figure(position: number, captionText?: string, captionBlockId?: string): PageFigure {
  return {
    figureId: `figure-7-${position}`,
    pageIndex: 7,
    rect: { x: 0.1, y: 0.1 + position * 0.3, width: 0.8, height: 0.2 },
    beforeBlockId: null,
    containedBlockIds: [],
    ...(captionText === undefined ? {} : { captionText, captionBlockId: captionBlockId ?? id(100 + position) }),
  };
}

function layoutFigure(figureLabel: string, captionBlockId: string | null, anchorBlockId = id(900)): PageLayoutFigure {
  return { figureLabel, captionBlockId, anchorBlockId, confidence: 0.8 };
}

const layout = (...figures: PageLayoutFigure[]) => ({ pageIndex: 7, figures });

describe('matchFigurePlacements', () => {
  test('a layout figure takes the figure of its caption block before any label match', () => {
    const byLabel = figure(0, 'Figure 3. Study design');
    const byBlock = figure(1, 'Figure 4. Results', id(55));
    const placements = matchFigurePlacements(layout(layoutFigure('Figure 3', id(55))), [byLabel, byBlock]);
    expect(placements.map((p) => p.figure)).toEqual([byBlock]);
  });

  test.each([
    ['its own caption', ['Figure 3. Study design'], 0],
    ['a longer number when that comes first (containment)', ['Figure 31 Flow of patients', 'Figure 3. Study design'], 0],
  ])('without a caption block, "Figure  3" is matched by label: %s', (_, captions, expected) => {
    const figures = captions.map((caption, i) => figure(i, caption));
    const [placement] = matchFigurePlacements(layout(layoutFigure(' Figure  3 ', null)), figures);
    expect(placement.figure).toBe(figures[expected]);
  });

  test('a figure is placed only once; a layout figure without a match is left out', () => {
    const only = figure(0, 'Figure 2. Outcomes', id(10));
    const placements = matchFigurePlacements(layout(layoutFigure('Figure 2', id(10)), layoutFigure('Figure 2', null), layoutFigure('Table 9', null)), [only]);
    expect(placements).toHaveLength(1);
  });

  test('nothing to match gives nothing', () => {
    expect(matchFigurePlacements(layout(), [figure(0, 'Figure 1. A')])).toEqual([]);
    expect(matchFigurePlacements(layout(layoutFigure('Figure 1', null)), [])).toEqual([]);
    expect(matchFigurePlacements(undefined, [figure(0, 'Figure 1. A')])).toEqual([]);
  });
});

test('orderedPageFigures puts placed figures first, in placement order, each once', () => {
  const figures = [figure(0, 'Figure 1. A'), figure(1, 'Figure 2. B'), figure(2)];
  const placements = [
    { placement: layoutFigure('Figure 2', null), figure: figures[1] },
    { placement: layoutFigure('Figure 1', null), figure: figures[0] },
  ];
  expect(orderedPageFigures(figures, placements).map((f) => f.figureId)).toEqual(['figure-7-1', 'figure-7-0', 'figure-7-2']);
});

describe('figure labels', () => {
  test.each([
    ['Figure 3. Study design', { table: false, number: '3' }],
    ['  fig.2.1 Panels', { table: false, number: '2.1' }],
    ['Table 4–2 Doses', { table: true, number: '4–2' }],
    ['TAB. 12 Values', { table: true, number: '12' }],
    ['表 2 患者特徵', { table: true, number: '2' }],
    ['圖3 流程', { table: false, number: '3' }],
    ['Plate 4 The valve', { table: false, number: '4' }],
    ['Scheme 1 Synthesis', { table: false, number: '1' }],
    ['Figures show', undefined],
    ['The Figure 3 caption', undefined],
  ])('parseFigureLabel(%j)', (caption, label) => {
    expect(parseFigureLabel(caption)).toEqual(label);
  });

  test.each([
    ['as Fig. 2 shows', { table: false, number: '2' }, true],
    ['as shown in Figure 2.', { table: false, number: '2' }, true],
    ['see Fig. 2.1 for the panels', { table: false, number: '2' }, false],
    ['see Figure 21', { table: false, number: '2' }, false],
    ['see figure 4 for the valve', { table: false, number: '4' }, true],
    ['see Fig. 2-1', { table: false, number: '2.1' }, true],
    ['如圖 2.1 所示', { table: false, number: '2–1' }, true],
    ['見表2。', { table: true, number: '2' }, true],
    ['see Table 2', { table: false, number: '2' }, false],
    ['see Figure 2', { table: true, number: '2' }, false],
    ['tab. 3 lists the doses', { table: true, number: '3' }, true],
  ])('mentionsFigureLabel(%j, %o) is %s', (text, label, mentioned) => {
    expect(mentionsFigureLabel(text, label)).toBe(mentioned);
  });
});

describe('figureCaptionTranslation', () => {
  const tableFigure = figure(0, 'Table 2 Baseline characteristics', id(20));

  test.each([
    ['by caption block id', [{ blockId: id(20), translation: '表 2 基線特徵' }], { text: '表 2 基線特徵', translated: true }],
    ['by its unique label', [{ blockId: id(21), translation: '表 2 基線特徵' }, { blockId: id(22), translation: '圖 2 流程' }], { text: '表 2 基線特徵', translated: true }],
    [
      'not when two translations carry the label',
      [{ blockId: id(21), translation: '表 2 基線特徵' }, { blockId: id(22), translation: '表 2 其他' }],
      { text: 'Table 2 Baseline characteristics', translated: false },
    ],
    ['not from a blank translation', [{ blockId: id(20), translation: '   ' }], { text: 'Table 2 Baseline characteristics', translated: false }],
  ])('%s', (_, translations, expected) => {
    expect(figureCaptionTranslation(tableFigure, translations)).toEqual(expected);
  });

  test('a figure without caption has no text', () => {
    expect(figureCaptionText(figure(1), [{ blockId: id(20), translation: '圖 1' }])).toBeUndefined();
  });
});

describe('assignFiguresToSections', () => {
  test('mentions first, then placement anchors among the evidence; the rest is left over', () => {
    const figure2 = figure(0, 'Figure 2 Pressure over time');
    const plate4 = figure(1, 'Plate 4 The valve');
    const anchored = figure(2, 'An unnumbered sketch', id(30));
    const unplaced = figure(3);
    const sections = [
      { body: '第一段，未提及任何圖。', evidenceBlockIds: [id(1)] },
      { body: '如 Fig. 2 所示，壓力上升；Fig. 2.1 另有細節。', evidenceBlockIds: [id(2)] },
      { body: '見 Figure 4。', evidenceBlockIds: [id(3), id(31)] },
    ];
    const placements = [
      { placement: layoutFigure('Sketch', id(30), id(31)), figure: anchored },
      { placement: layoutFigure('Figure 2', null, id(1)), figure: figure2 },
    ];
    const assigned = assignFiguresToSections(sections, [figure2, plate4, anchored, unplaced], placements);
    expect([...assigned.entries()].map(([position, figures]) => [position, figures.map((f) => f.figureId)])).toEqual([
      [1, ['figure-7-0']],
      [2, ['figure-7-1', 'figure-7-2']],
    ]);
  });
});
