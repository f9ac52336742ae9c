// Shows a text with its TeX formulas typeset; a formula that cannot be typeset keeps its source
// visible with a notice, so nothing the text says is ever lost.
import { useEffect, useMemo, useState } from 'react';
import { splitFormulaSegments, type FormulaSegment } from './formulaSegments';
import { loadMathLibrary, typesetFormula } from './formulaLibrary';
import { CjkText } from '../typesetting/CjkText';
import './FormulaText.css';

type TypesetSegment = Extract<FormulaSegment, { type: 'formula' }>;
type ShownAsSource = Extract<FormulaSegment, { type: 'formula' | 'formula-fallback' }>;

interface TypesetResult {
  key: string;
  /** Markup by segment position; undefined marks a formula that failed. */
  html: Map<number, string | undefined>;
}

export const FORMULA_NOTICE = '公式未能排版，請核對原文';

function FormulaSource({ segment, notice }: { segment: ShownAsSource; notice: boolean }) {
  const fallback = (
    <span className="formula-text__fallback" data-formula-fallback="true">
      <span className="formula-text__source">{segment.raw}</span>
      {notice ? <span className="formula-text__error">{FORMULA_NOTICE}</span> : null}
    </span>
  );
  return segment.displayMode ? <span className="formula-text__display">{fallback}</span> : fallback;
}

export function FormulaText({ text }: { text: string }) {
  const segments = useMemo(() => splitFormulaSegments(text), [text]);
  const formulas = useMemo(
    () =>
      segments.flatMap((segment, position) =>
        segment.type === 'formula' ? [{ position, segment: segment as TypesetSegment }] : [],
      ),
    [segments],
  );
  const renderKey = useMemo(
    () =>
      JSON.stringify(formulas.map(({ position, segment }) => [position, segment.displayMode ? 'display' : 'inline', segment.source])),
    [formulas],
  );
  const [result, setResult] = useState<TypesetResult | undefined>(undefined);

  useEffect(() => {
    setResult((current) => (current && current.key !== renderKey ? undefined : current));
    if (formulas.length === 0) return;
    let shown = true;
    loadMathLibrary().then(
      (library) =>
        new Map(
          formulas.map(({ position, segment }) => [position, typesetFormula(library, segment.source, segment.displayMode)]),
        ),
      () => new Map(formulas.map(({ position }) => [position, undefined])),
    ).then((html) => {
      if (shown) setResult({ key: renderKey, html });
    });
    return () => {
      shown = false;
    };
    // The formulas are derived from the key; the key alone decides when to typeset again.
  }, [renderKey]);

  const current = result?.key === renderKey ? result : undefined;

  return (
    <span className="formula-text">
      {segments.map((segment, position) => {
        if (segment.type === 'text') return <CjkText key={position} text={segment.text} />;
        if (segment.type === 'formula-fallback') return <FormulaSource key={position} segment={segment} notice />;
        const typeset = current?.html.get(position);
        if (typeset !== undefined) {
          const display = segment.displayMode;
          return (
            <span
              key={position}
              className={display ? 'formula-text__formula formula-text__display' : 'formula-text__formula'}
              data-formula-display={display ? 'display' : 'inline'}
              dangerouslySetInnerHTML={{ __html: typeset }}
            />
          );
        }
        return <FormulaSource key={position} segment={segment} notice={current !== undefined} />;
      })}
    </span>
  );
}
