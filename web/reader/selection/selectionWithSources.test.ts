// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { selectionWithSources } from './selectionWithSources';

const source = (pageIndex: number, excerpt: string, blockId?: string) => JSON.stringify([{ pageIndex, blockId, excerpt }]);

function mount(html: string): Element {
  document.body.innerHTML = `<main data-reader-selection-root>${html}</main>`;
  return document.querySelector('main')!;
}

function select(start: Node, startOffset: number, end: Node, endOffset: number): Selection {
  const range = document.createRange();
  range.setStart(start, startOffset);
  range.setEnd(end, endOffset);
  const selection = document.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
  return selection;
}

const text = (selector: string) => document.querySelector(selector)!.firstChild!;

afterEach(() => {
  document.body.innerHTML = '';
});

describe('selectionWithSources', () => {
  it('joins two marked paragraphs around an unmarked heading, one line break apart', () => {
    const root = mount(
      `<p id="a" data-reading-text data-reading-kind="translation" data-reading-sources='${source(2, 'Alpha.', 'b1')}'>第一段譯文</p>` +
        '<h3 id="h">未標記</h3>' +
        `<p id="b" data-reading-text data-reading-kind="original" data-reading-sources='${source(2, 'Beta.')}'>Beta text</p>`,
    );
    const selection = select(text('#a'), 3, text('#b'), 4);
    expect(selectionWithSources(root, selection)).toEqual({
      text: '譯文\nBeta',
      kind: 'mixed',
      sources: [
        { pageIndex: 2, blockId: 'b1', excerpt: 'Alpha.' },
        { pageIndex: 2, excerpt: 'Beta.' },
      ],
    });
  });

  it.each([
    ['ends in unmarked text', `<p id="a" data-reading-text data-reading-sources='${source(0, 'x')}'>marked</p><h3 id="b">heading</h3>`],
    ['has bad sources', `<p id="a" data-reading-text data-reading-sources='${source(0, ' ')}'>marked</p><p id="b" data-reading-text>xy</p>`],
    ['has no sources at all', '<p id="a" data-reading-text>one</p><p id="b" data-reading-text>two</p>'],
    ['lies in a dialog', `<div role="dialog"><p id="a" data-reading-text data-reading-sources='${source(0, 'x')}'>in</p><p id="b" data-reading-text data-reading-sources='${source(0, 'x')}'>sheet</p></div>`],
  ])('gives nothing when the selection %s', (_, html) => {
    const root = mount(html);
    expect(selectionWithSources(root, select(text('#a'), 0, text('#b'), 2))).toBeUndefined();
  });

  it('lists equal sources once', () => {
    const root = mount(
      `<p id="a" data-reading-text data-reading-sources='${source(1, 'Same.', 'k')}'>one</p>` +
        `<p id="b" data-reading-text data-reading-sources='${source(1, 'Same.', 'k')}'>two</p>`,
    );
    expect(selectionWithSources(root, select(text('#a'), 0, text('#b'), 3))?.sources).toEqual([{ pageIndex: 1, blockId: 'k', excerpt: 'Same.' }]);
  });

  it('moves an end that selects nothing of its node back to the text before it', () => {
    const root = mount(
      `<div><p id="a" data-reading-text data-reading-kind="original" data-reading-sources='${source(0, 'x')}'>Whole paragraph</p><button id="b">對照原文</button></div>`,
    );
    const button = document.querySelector('#b')!;
    expect(selectionWithSources(root, select(text('#a'), 0, button, 0))).toMatchObject({ text: 'Whole paragraph', kind: 'original' });
  });

  it('takes a typeset formula once, as its TeX source', () => {
    const root = mount(
      `<p id="a" data-reading-text data-reading-sources='${source(0, 'x')}'>能量 <span data-formula-display="inline"><span class="katex"><span class="katex-mathml"><math><semantics><mrow><mi>E</mi></mrow><annotation encoding="application/x-tex">E=mc^2</annotation></semantics></math></span><span class="katex-html">E=mc2</span></span></span> 守恆</p>`,
    );
    const paragraph = document.querySelector('#a')!;
    const selection = select(paragraph, 0, paragraph, paragraph.childNodes.length);
    expect(selectionWithSources(root, selection)?.text).toBe('能量 E=mc^2 守恆');
  });
});
