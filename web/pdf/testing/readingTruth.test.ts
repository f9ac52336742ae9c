import { describe, expect, it } from 'vitest';
import { MAX_PARAGRAPH_LENGTH } from '../lines/paragraphs';
import { formatScore, scoreReading, totalScore, type ExpectedParagraph, type OutputParagraph } from './readingTruth';

const para = (text: string): ExpectedParagraph => ({ kind: 'paragraph', text });
const out = (...texts: string[]): OutputParagraph[] => texts.map((text, index) => ({ text, pageIndex: index }));

const first = 'Freud’s ideas were influential, and you will learn more about them when you study lifespan development,';
const second = 'personality, and therapy. For instance, many therapists believe strongly in the unconscious mind.';
const whole = `${first} ${second}`;
// Longer than a translation unit holds: the program cuts it where a line ends a sentence.
const longHead = 'Wundt set up a laboratory to study the mind. '.repeat(Math.ceil(MAX_PARAGRAPH_LENGTH / 45)).trim();
const longTail = 'His students reported what they felt as they worked.';
const longWhole = `${longHead} ${longTail}`;
const other = 'Westen identifies subsequent research support for all of these ideas about the mind.';

describe('scoreReading', () => {
  it.each([
    ['the same text', [para(whole)], out(whole), 1],
    ['white space and compatibility forms', [para('A ﬁne bird.1 It sings.')], out('A  fine\nbird.¹ It sings.'), 1],
    ['a paragraph split at a page break', [para(whole)], out(first, second), 0],
    ['a long paragraph cut at a sentence end', [para(longWhole)], out(longHead, longTail), 1],
    ['a long paragraph cut mid-sentence', [para(longWhole)], out(`${longHead} His students`, 'reported what they felt as they worked.'), 0],
    ['a short paragraph cut at a sentence end', [para(whole)], out(`${first} personality, and therapy.`, 'For instance, many therapists believe strongly in the unconscious mind.'), 0],
    ['a heading in small capitals', [{ kind: 'heading', text: 'I. Introduction' } as const], out('I. INTRODUCTION'), 1],
    ['a formula with other spacing', [{ kind: 'math', text: 'z = (x − μ)/σ' } as const], out('z=(x − µ) / σ'), 1],
    ['a list item with its bullet', [{ kind: 'list-item', marker: '•', text: 'Define psychology' } as const], out('• Define psychology'), 1],
    ['a list item without it', [{ kind: 'list-item', marker: '1.', text: 'Define psychology' } as const], out('Define psychology'), 1],
    ['an author block as one paragraph', [{ kind: 'author', text: 'Ada Lindqvist Leiden', lines: ['Ada Lindqvist', 'Leiden'] } as const], out('Ada Lindqvist Leiden'), 1],
    ['an author block line by line', [{ kind: 'author', text: 'Ada Lindqvist Leiden', lines: ['Ada Lindqvist', 'Leiden'] } as const], out('Ada Lindqvist', 'Leiden'), 1],
    ['a listing as one block', [{ kind: 'listing', text: 'a();\nb();', lines: ['a();', 'b();'] } as const], out('  a();\n  b();'), 1],
    ['a listing cut at a page break', [{ kind: 'listing', text: 'a();\nb();', lines: ['a();', 'b();'] } as const], out('a();', 'b();'), 1],
    ['a listing flattened into prose', [{ kind: 'listing', text: 'a();\nb();', lines: ['a();', 'b();'] } as const], out('a(); b();'), 0],
    ['a listing with its line numbers', [{ kind: 'listing', text: 'a();\nb();', lines: ['a();', 'b();'] } as const], out('1 a();\n2 b();'), 0],
  ])('counts %s as exact or not', (_, expected, output, exact) => {
    expect(scoreReading(expected, output).exact).toBe(exact);
  });

  it.each([
    ['nothing when all is read', out(whole, other), []],
    ['the first line of a page', out('personality, and therapy. For instance, many therapists believe strongly in the unconscious mind.', other), ['freud’s ideas were influential', 'and you will learn', 'more about them when', 'you study lifespan development']],
    ['a line inside a paragraph', out(first, 'strongly in the unconscious mind.', other), ['personality and therapy for', 'instance many therapists believe']],
    ['a whole paragraph', out(whole), ['westen identifies subsequent research', 'support for all of', 'these ideas about the', 'mind']],
  ])('finds dropped lines: %s', (_, output, dropped) => {
    expect(scoreReading([para(whole), para(other)], output).droppedLines).toEqual(dropped);
  });

  it('does not take a scrambled author block for dropped lines', () => {
    const authors: ExpectedParagraph[] = [
      { kind: 'author', text: 'Ada Lindqvist Leiden', lines: ['Ada Lindqvist', 'Leiden'] },
      { kind: 'author', text: 'Mei Chow Hsinchu', lines: ['Mei Chow', 'Hsinchu'] },
    ];
    expect(scoreReading(authors, out('Ada Lindqvist Mei Chow', 'Leiden Hsinchu')).droppedLines).toEqual([]);
  });

  it.each([
    ['in order', [whole, other], 0],
    ['two paragraphs swapped', [other, whole], 1],
    ['a paragraph interrupted by the next', [first, other, second], 0],
    ['a paragraph read second half first', [second, other, first], 1],
  ])('counts order errors: %s', (_, texts, errors) => {
    expect(scoreReading([para(whole), para(other)], out(...texts)).orderErrors).toHaveLength(errors);
  });

  it('places a heading where the reading has it, not in a running head that repeats it', () => {
    const expected: ExpectedParagraph[] = [
      { kind: 'heading', text: 'History of Psychology' },
      para(whole),
      para(other),
    ];
    const reading = out('History of Psychology', whole, 'History of Psychology 4', other);
    expect(scoreReading(expected, reading).orderErrors).toEqual([]);
  });

  it.each([
    ['a note after its paragraph', [whole, '1 A note on the text.', other], 0],
    ['a note at the end of the page', [whole, other, '1 A note on the text.'], 0],
    ['a note before its paragraph', ['1 A note on the text.', whole, other], 1],
  ])('judges notes by the paragraph that refers to them: %s', (_, texts, errors) => {
    const expected: ExpectedParagraph[] = [para(whole), { kind: 'footnote', text: '1 A note on the text.' }, para(other)];
    expect(scoreReading(expected, out(...texts)).orderErrors).toHaveLength(errors);
  });

  it('does not judge the order of floats', () => {
    const expected: ExpectedParagraph[] = [para(whole), { kind: 'caption', text: 'Figure 1.1: The mind in its world.' }, para(other)];
    expect(scoreReading(expected, out('Figure 1.1: The mind in its world.', whole, other)).orderErrors).toEqual([]);
  });

  it.each([
    ['a hyphen and a space', 'We were not al- lowed in.', ['allowed']],
    ['a hyphen left inside', 'We were not al-lowed in.', ['allowed']],
    ['a space alone', 'We were not al lowed in.', ['allowed']],
    ['a soft hyphen', 'We were not al\u00ad lowed in.', ['allowed']],
    ['a compound with a space', 'The well- known rule.', ['well-known']],
    ['a compound without its hyphen', 'The wellknown rule.', ['well-known']],
    ['a compound kept whole', 'The well-known rule.', []],
    ['words that stand apart in the text too', 'It went in to the room and into it.', []],
  ])('finds broken words: %s', (_, text, words) => {
    const expected = [para('We were not allowed in. The well-known rule. It went in to the room and into it.')];
    expect(scoreReading(expected, out(text)).brokenWords.map((broken) => broken.word)).toEqual(words);
  });

  it('counts listing lines kept as lines, each output line once', () => {
    const listing: ExpectedParagraph = { kind: 'listing', text: 'a();\n}\n}', lines: ['a();', '}', '}'] };
    const score = scoreReading([listing], out('a();\n}', 'b(); }'));
    expect([score.listingLinesKept, score.listingLines]).toEqual([2, 3]);
  });
});

describe('formatScore', () => {
  it('prints the totals in the bench line form', () => {
    const scores = [
      scoreReading([para(whole), para(other)], out(whole, other)),
      scoreReading([para(whole), { kind: 'listing', text: 'a();', lines: ['a();'] }], out(first, second)),
    ];
    expect(formatScore(totalScore(scores))).toBe(
      'paragraphs exact 50.0 %, dropped lines 1, order errors 0, broken words 0, listing lines kept 0.0 %',
    );
  });
});

describe('stray paragraphs', () => {
  it('names output that is not expected text, and text read twice', () => {
    const score = scoreReading([para(whole), para(other)], out('CHAPTER 1. HISTORY OF PSYCHOLOGY', whole, second, other, '7'));
    expect(score.unexpected.map((paragraph) => paragraph.text)).toEqual(['CHAPTER 1. HISTORY OF PSYCHOLOGY', '7']);
    expect(score.repeated.map((paragraph) => paragraph.text)).toEqual([second]);
  });
});
