import { describe, expect, it } from 'vitest';
import { splitFormulaSegments, type FormulaSegment } from './formulaSegments';

const t = (text: string): FormulaSegment => ({ type: 'text', text });
const inline = (raw: string, source: string): FormulaSegment => ({ type: 'formula', raw, source, displayMode: false });
const display = (raw: string, source: string): FormulaSegment => ({ type: 'formula', raw, source, displayMode: true });

describe('splitFormulaSegments', () => {
  it.each<[string, string, FormulaSegment[]]>([
    ['the empty text', '', [t('')]],
    ['plain text', 'no formulas here', [t('no formulas here')]],
    ['an inline \\( \\)', 'area \\(\\pi r^2\\) of it', [t('area '), inline('\\(\\pi r^2\\)', '\\pi r^2'), t(' of it')]],
    ['a display \\[ \\]', '\\[x\\]', [display('\\[x\\]', 'x')]],
    ['a display $$', 'a $$x+1$$ b', [t('a '), display('$$x+1$$', 'x+1'), t(' b')]],
    ['a single $', 'let $x$ be', [t('let '), inline('$x$', 'x'), t(' be')]],
    ['an escaped dollar', 'costs \\$x$ and', [t('costs \\$x$ and')]],
    ['a price', 'it costs $5 and $6', [t('it costs $5 and $6')]],
    ['a dollar followed by a space', 'a $ x$ b', [t('a $ x$ b')]],
    ['content ending with a space; the scan goes on', '$a $b$', [t('$a '), inline('$b$', 'b')]],
    [
      'an unclosed \\( makes the rest plain, earlier formulas stay',
      '$a$ then \\(b and $c$',
      [inline('$a$', 'a'), t(' then \\(b and $c$')],
    ],
    ['an unclosed $$', 'x $$y and \\(z\\)', [t('x $$y and \\(z\\)')]],
    ['a single $ without a closer', 'pay $x later', [t('pay $x later')]],
    ['an escaped opener', '\\\\(x\\)', [t('\\\\(x\\)')]],
    ['an escaped closer is skipped', '\\(a\\\\)b\\)', [inline('\\(a\\\\)b\\)', 'a\\\\)b')]],
    ['two backslashes before a dollar do not escape it', '\\\\$x$', [t('\\\\'), inline('$x$', 'x')]],
    [
      'double dollars around a space',
      '$$ $$',
      [{ type: 'formula-fallback', raw: '$$ $$', source: ' ', displayMode: true, reason: 'empty' }],
    ],
    [
      'a blank \\( \\) with a no-break space',
      '\\(\u00a0\\)',
      [{ type: 'formula-fallback', raw: '\\(\u00a0\\)', source: '\u00a0', displayMode: false, reason: 'empty' }],
    ],
  ])('%s', (_name, text, expected) => {
    expect(splitFormulaSegments(text)).toEqual(expected);
  });

  it.each([
    [4000, 'formula'],
    [4001, 'formula-fallback'],
  ])('a formula of %i characters is a %s', (length, type) => {
    const source = 'x'.repeat(length);
    const [segment] = splitFormulaSegments(`\\(${source}\\)`);
    expect(segment).toMatchObject({ type, source });
    if (type === 'formula-fallback') expect(segment).toMatchObject({ reason: 'too-long' });
  });

  it('accepts 100 formulas and turns the 101st into a fallback; fallbacks do not count', () => {
    const text = ['$$ $$', ...Array.from({ length: 101 }, (_, i) => `$x_{${i}}$`)].join(' ');
    const formulas = splitFormulaSegments(text).filter((segment) => segment.type !== 'text');
    expect(formulas).toHaveLength(102);
    expect(formulas.filter((segment) => segment.type === 'formula')).toHaveLength(100);
    expect(formulas[101]).toEqual({ type: 'formula-fallback', raw: '$x_{100}$', source: 'x_{100}', displayMode: false, reason: 'too-many' });
  });
});
