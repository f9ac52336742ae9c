import { describe, expect, it } from 'vitest';
import { exactPercent, formatScore, listingPercent, scoreReading, totalScore, type TruthScore } from './testing/readingTruth';
import { readTruthDocument, truthDocuments } from './testing/readingTruthSet';

/**
 * The levels the ground-truth set reads at today (`node bench/reading-truth.mjs` prints them, and
 * with --verbose what is still wrong). They may only get better: a change that reads the set
 * better raises them here in the same commit.
 */
const floor = {
  paragraphsExact: 100,
  droppedLines: 0,
  orderErrors: 0,
  brokenWords: 0,
  listingLinesKept: 100,
};

describe('the ground-truth set read through the page run', () => {
  const documents = truthDocuments();
  const scores = new Map<string, TruthScore>();
  const texts = new Map<string, string[]>();

  it('holds a paper, a book chapter and a report', () => {
    expect(documents.map((document) => document.name)).toEqual(['chapter', 'paper', 'report']);
  });

  it.each(documents.map((document) => [document.name, document] as const))('reads the %s', async (_, document) => {
    const reading = await readTruthDocument(document);
    expect(reading.output.length).toBeGreaterThan(0);
    scores.set(document.name, reading.score);
    texts.set(document.name, reading.output.map((paragraph) => paragraph.text));
  });

  it.each([
    ['paper', ['text items', 'gaps', 'next page']],
    ['chapter', ['adaptation', 'mind']],
  ])('keeps the labels of the %s’s diagram out of its text', (name, labels) => {
    const words = new Set((texts.get(name) ?? []).flatMap((text) => (/^[\p{L} ]{1,40}$/u.test(text) ? text.split(' ') : [])));
    expect(texts.get(name)?.length).toBeGreaterThan(0);
    expect(labels.flatMap((label) => label.split(' ')).filter((word) => words.has(word))).toEqual([]);
  });

  it.each(documents.map((document) => [document.name, document] as const))('scores a perfect reading of the %s as perfect', (_, document) => {
    const perfect = document.expected.map((entry) => ({ text: entry.text, pageIndex: 0 }));
    expect(formatScore(scoreReading(document.expected, perfect))).toBe(
      'paragraphs exact 100.0 %, dropped lines 0, order errors 0, broken words 0, listing lines kept 100.0 %',
    );
  });

  it('would catch the first line of a page dropped, and a word left broken at the page break', () => {
    const chapter = documents.find((document) => document.name === 'chapter')!;
    // A perfect reading of the chapter, whose page 6 opens with the end of a word broken at page
    // 5's foot: "Key to that the-" / "ory is the idea that natural selection leads to organisms that are".
    const perfect = chapter.expected.map((entry) => ({ text: entry.text, pageIndex: 0 }));
    const read = (from: string, to: string) => perfect.map((paragraph) => ({ ...paragraph, text: paragraph.text.replace(from, to) }));
    const pageTop = 'theory is the idea that natural selection leads to organisms that are';
    expect(scoreReading(chapter.expected, read(pageTop, 'the')).droppedLines.join(' | ')).toMatch(/natural selection leads/u);
    expect(scoreReading(chapter.expected, read(pageTop, `the- ${pageTop.slice(3)}`)).brokenWords).toEqual([
      { word: 'theory', found: 'the- ory' },
    ]);
  });

  it('reads the set at least as well as before', () => {
    expect([...scores.keys()].sort()).toEqual(documents.map((document) => document.name));
    const total = totalScore([...scores.values()]);
    const reached = {
      paragraphsExact: Math.round(exactPercent(total) * 10) / 10,
      droppedLines: total.droppedLines.length,
      orderErrors: total.orderErrors.length,
      brokenWords: total.brokenWords.length,
      listingLinesKept: Math.round(listingPercent(total) * 10) / 10,
    };
    const held = {
      paragraphsExact: reached.paragraphsExact >= floor.paragraphsExact,
      droppedLines: reached.droppedLines <= floor.droppedLines,
      orderErrors: reached.orderErrors <= floor.orderErrors,
      brokenWords: reached.brokenWords <= floor.brokenWords,
      listingLinesKept: reached.listingLinesKept >= floor.listingLinesKept,
    };
    expect(held, `reading truth: ${formatScore(total)}`).toEqual({
      paragraphsExact: true,
      droppedLines: true,
      orderErrors: true,
      brokenWords: true,
      listingLinesKept: true,
    });
  });
});
