// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { expectConsoleMessage } from '../../testing/expectedConsole';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const importKatex = vi.fn(async () => (await import('./formulaKatex')).default);

vi.mock('./formulaLibrary', async (original) => {
  const actual = await original<typeof import('./formulaLibrary')>();
  return { ...actual, loadMathLibrary: actual.createMathLibraryLoader(() => importKatex()) };
});

const { FormulaText, FORMULA_NOTICE } = await import('./FormulaText');

let root: Root;
let host: HTMLElement;

beforeEach(() => {
  host = document.createElement('div');
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
});

async function show(text: string) {
  await act(async () => root.render(<FormulaText text={text} />));
  await act(async () => {
    await importKatex.mock.results.at(-1)?.value;
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

const notices = () => host.querySelectorAll('.formula-text__error').length;

describe('FormulaText', () => {
  it('never loads the library for plain text', async () => {
    await show('just words, and a price of $5');
    expect(importKatex).not.toHaveBeenCalled();
    expect(host.textContent).toBe('just words, and a price of $5');
  });

  it('typesets inline and display formulas', async () => {
    await show('Euler: $e^{i\\pi}+1=0$ and $$\\int_0^1 x\\,dx$$');
    const typeset = host.querySelectorAll('.formula-text__formula');
    expect(Array.from(typeset, (element) => element.getAttribute('data-formula-display'))).toEqual(['inline', 'display']);
    expect(typeset[1].classList.contains('formula-text__display')).toBe(true);
    expect(host.querySelectorAll('math')).toHaveLength(2);
    expect(notices()).toBe(0);
  });

  it.each([
    ['an unknown command', '\\(\\notacommand{x}\\)'],
    ['a macro defined in an earlier formula', '\\(\\def\\leak{1}\\leak\\) then \\(\\leak\\)'],
    ['an expansion loop', '\\(\\def\\a{\\a\\a}\\a\\)'],
  ])('keeps the source with the notice for %s', async (_name, text) => {
    await show(text);
    const fallback = host.querySelector('[data-formula-fallback="true"]');
    expect(fallback?.querySelector('.formula-text__source')?.textContent).toMatch(/^\\\(/);
    expect(notices()).toBe(1);
  });

  it('renders no active markup for links or raw HTML in formulas', async () => {
    // KaTeX warns that \htmlClass is an HTML extension, which the formula text turns off.
    expectConsoleMessage('warn', /LaTeX-incompatible input.*\[htmlExtension\]/);
    await show('\\(\\href{javascript:alert(1)}{x}\\) <img src=x onerror=alert(1)> \\(\\htmlClass{evil}{y}\\)');
    expect(host.querySelector('a, img, [href], [onerror], .evil')).toBeNull();
    expect(host.textContent).toContain('<img src=x onerror=alert(1)>');
  });

  it('shows the 101st formula as source with the notice', async () => {
    await show(Array.from({ length: 101 }, (_, i) => `$x_{${i}}$`).join(' '));
    expect(host.querySelectorAll('.formula-text__formula')).toHaveLength(100);
    const fallbacks = host.querySelectorAll('[data-formula-fallback="true"]');
    expect(fallbacks).toHaveLength(1);
    expect(fallbacks[0].textContent).toBe(`$x_{100}$${FORMULA_NOTICE}`);
  });
});
