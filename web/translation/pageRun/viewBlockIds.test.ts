import { expect, test } from 'vitest';
import { lineBlock } from '../../pdf/testing/blockFixtures';
import { withViewBlockIds } from './viewBlockIds';

const block = (text: string, readingOrder: number, pageIndex = 1) => lineBlock(text, { pageIndex, readingOrder });
const long = 'A paragraph that begins on this page and is long enough to be told apart by its start';

test.each([
  {
    name: 'the same paragraphs at other positions take the view ids',
    run: [block('Second paragraph of the page.', 0), block('Third.', 1)],
    view: [block('40', 0), block('Second paragraph of the page.', 1), block('Third.', 2)],
    expected: [1, 2],
  },
  {
    name: 'a paragraph that runs on to the next page takes the id of its part on this page',
    run: [block(`${long} and ends on the next page.`, 0)],
    view: [block(`${long} and ends on the`, 0)],
    expected: [0],
  },
  {
    name: 'a paragraph without a counterpart keeps its own id',
    run: [block('Only in the run.', 0), block('Shared.', 1)],
    view: [block('Shared.', 0)],
    expected: ['own', 0],
  },
  {
    name: 'repeated paragraphs are matched in reading order, each view paragraph once',
    run: [block('Summary', 0), block('Summary', 1)],
    view: [block('Summary', 3), block('Summary', 4)],
    expected: [0, 1],
  },
  {
    name: 'a short label never takes the id of a paragraph that begins with it',
    run: [block('A', 0), block('Figure', 1)],
    view: [block('A paragraph that begins with the letter of the panel label.', 0), block('Figure 2 shows the result.', 1)],
    expected: ['own', 'own'],
  },
  {
    name: 'a run paragraph shorter than the compared start matches only the whole view text',
    run: [block(long.slice(0, 30), 0)],
    view: [block(long, 0)],
    expected: ['own'],
  },
  {
    name: 'a paragraph of another page is not matched',
    run: [block('Shared.', 0, 2)],
    view: [block('Shared.', 5, 1)],
    expected: ['own'],
  },
])('$name', ({ run, view, expected }) => {
  const aligned = withViewBlockIds(run, view);
  const source = aligned.map((paragraph, index) =>
    paragraph.blockId === run[index].blockId ? 'own' : view.findIndex((candidate) => candidate.blockId === paragraph.blockId),
  );
  expect(source).toEqual(expected);
  expect(aligned.map((paragraph) => paragraph.text)).toEqual(run.map((paragraph) => paragraph.text));
});
