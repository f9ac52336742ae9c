import { describe, expect, test } from 'vitest';
import { compactTitle, droppedPdf, openingCardTitle, shortcutFor } from './shellInput';

const key = (key: string, mods: { meta?: boolean; ctrl?: boolean } = {}) => ({ key, metaKey: mods.meta ?? false, ctrlKey: mods.ctrl ?? false });

describe('shortcuts', () => {
  test.each([
    ['Ctrl-O on Linux', key('o', { ctrl: true }), 'Linux x86_64', false, 'open-file'],
    ['Command-O on a Mac', key('o', { meta: true }), 'MacIntel', false, 'open-file'],
    ['Ctrl-O on a Mac', key('o', { ctrl: true }), 'MacIntel', false, undefined],
    ['Ctrl-, on Linux', key(',', { ctrl: true }), 'Linux', false, 'settings'],
    ['Ctrl-U on Linux', key('u', { ctrl: true }), 'Linux', false, 'account'],
    ['Ctrl-Shift-O (upper case) on Linux', key('O', { ctrl: true }), 'Linux', false, undefined],
    ['Command-O on a Mac with a sheet open', key('o', { meta: true }), 'MacIntel', true, undefined],
    ['a plain o', key('o'), 'Linux', false, undefined],
  ])('%s', (_, event, platform, overlayOpen, expected) => {
    expect(shortcutFor(event, platform, overlayOpen)).toBe(expected);
  });
});

describe('drops', () => {
  const file = (name: string, type = '') => new File(['%PDF-'], name, { type });
  test.each([
    ['a PDF by type', [file('book', 'application/pdf')], 'book'],
    ['"BOOK.PDF" without a type', [file('BOOK.PDF')], 'BOOK.PDF'],
    ['a text file', [file('notes.txt', 'text/plain')], undefined],
    ['a PDF after a text file (only the first counts)', [file('notes.txt'), file('b.pdf')], undefined],
    ['nothing', [], undefined],
  ])('%s', (_, files, expected) => {
    expect(droppedPdf(files)?.name).toBe(expected);
  });
});

describe('titles', () => {
  test.each([
    ['Deep Learning.PDF', 'Deep Learning'],
    ['notes.pdf.pdf', 'notes.pdf'],
  ])('the opening card shows %s as %s', (name, shown) => {
    expect(openingCardTitle(name)).toBe(shown);
  });

  test.each([
    ['Thinking, Fast and Slow.pdf', 'Thinking'],
    ['Design: A Primer', 'Design'],
    ['Plain Title', 'Plain Title'],
  ])('the compact bar shows %s as %s', (title, shown) => {
    expect(compactTitle(title)).toBe(shown);
  });
});
