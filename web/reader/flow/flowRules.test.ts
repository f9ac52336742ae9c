import { describe, expect, it } from 'vitest';
import { initialChromeHideState, reduceChromeHide, type ChromeHideEvent, type ChromeHideState } from './chromeHide';
import { flowMarkerPage } from './FlowPageMarker';
import { flowPageIndex, pageOffset, pickVisiblePage } from './visiblePage';

const scroll = (y: number, at: number): ChromeHideEvent => ({ type: 'scroll', y, at });
const settle: ChromeHideEvent = { type: 'settle' };
const wake: ChromeHideEvent = { type: 'wake' };

function run(events: ChromeHideEvent[], from: ChromeHideState = initialChromeHideState): boolean[] {
  const seen: boolean[] = [];
  let state = from;
  for (const event of events) {
    state = reduceChromeHide(state, event);
    seen.push(state.hidden);
  }
  return seen;
}

describe('reduceChromeHide', () => {
  it.each([
    ['100 px down within 300 ms stays shown', [scroll(0, 0), scroll(50, 150), scroll(100, 300)], [false, false, false]],
    ['going on past 400 ms hides', [scroll(0, 0), scroll(100, 300), scroll(120, 410)], [false, false, true]],
    ['past 400 ms but under 48 px stays shown', [scroll(0, 0), scroll(47, 500)], [false, false]],
    ['a 420 ms settle shows again', [scroll(0, 0), scroll(100, 450), settle], [false, true, false]],
    ['a touch shows again', [scroll(0, 0), scroll(100, 450), wake], [false, true, false]],
    ['20 px up stays hidden', [scroll(0, 0), scroll(200, 500), scroll(180, 520)], [false, true, true]],
    ['25 px up shows and starts a new run', [scroll(0, 0), scroll(200, 500), scroll(175, 520), scroll(260, 700), scroll(260, 930)], [false, true, false, false, true]],
  ])('%s', (_name, events, hidden) => {
    expect(run(events)).toEqual(hidden);
  });

  it('leaves a shown state outside a run as it is on settle', () => {
    expect(reduceChromeHide(initialChromeHideState, settle)).toBe(initialChromeHideState);
    expect(reduceChromeHide({ hidden: false, from: 10, startedAt: 5, furthest: 30 }, settle)).toEqual({ hidden: false, from: null, startedAt: 5, furthest: 30 });
  });
});

const box = (pageIndex: number, top: number, bottom: number) => ({ pageIndex, top, bottom });

describe('pickVisiblePage', () => {
  it.each([
    ['nothing without pages', [], undefined],
    ['the page across the reading line', [box(0, -900, 100), box(1, 100, 1100)], 1],
    ['the first page reaching the reading line', [box(0, -900, 300), box(1, 300, 1300)], 0],
    ['a page ending exactly on the reading line still counts', [box(0, -900, 200), box(1, 200, 1200)], 0],
    ['nothing when the next page is still below the view', [box(0, -2000, -100), box(1, 900, 1900)], undefined],
    ['a page just entering at the bottom', [box(0, -2000, -100), box(1, 790, 1900)], 1],
    ['the last page still in view at the chapter end', [box(0, -1500, -500), box(1, -500, 150), box(2, 150, 600)], 2],
    ['at the chapter end, the last page that reaches into the view', [box(0, -1500, -500), box(1, -500, 150), box(2, 150, 600), box(3, 900, 950)], 2],
    ['the first page when everything fits', [box(0, 10, 300), box(1, 300, 600)], 0],
  ])('%s', (_name, boxes, page) => {
    expect(pickVisiblePage(boxes, 800)).toBe(page);
  });

  it.each([
    [box(0, -400, 600), 0.6],
    [box(0, 300, 1300), 0],
    [box(0, -2000, 100), 1],
    [box(0, 200, 200), 0],
    [box(0, 0, 3), 1],
  ])('the offset of %o', (page, offset) => {
    expect(pageOffset(page, 800)).toBe(offset);
  });
});

describe('flowMarkerPage', () => {
  it.each([
    ['the visible page', 7, 3, [3, 4], 7],
    ['the desk page when it is ready', null, 4, [3, 4], 4],
    ['the first ready page', null, 9, [5, 3], 3],
    ['the desk page when nothing is ready', null, 9, [], 9],
  ])('%s', (_name, visible, desk, ready, page) => {
    expect(flowMarkerPage(visible, desk, ready)).toBe(page);
  });
});

describe('flowPageIndex', () => {
  it.each([
    ['12', 12],
    ['0', 0],
    [null, undefined],
    ['', undefined],
    ['x', undefined],
    ['1.5', undefined],
    ['-1', undefined],
    [' 3', undefined],
  ])('reads %j as %s', (value, page) => {
    expect(flowPageIndex({ getAttribute: () => value } as unknown as Element)).toBe(page);
  });
});
