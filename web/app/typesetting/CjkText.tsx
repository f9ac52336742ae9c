// Sets a run of reading text with the prepared marks of cjkRuns: half-width punctuation and short
// parenthesised Latin kept on one line, drawn by typesetting.css; where the engine cannot justify
// Chinese, its lines are justified by letter spacing (useLineLayout).
import { Fragment, useMemo, useRef } from 'react';
import { cjkPieces } from './cjkRuns';
import { setPieces, type SetPiece } from './lineSpreads';
import { useLineLayout } from './useLineLayout';

function Pieces({ pieces }: { pieces: SetPiece[] }) {
  return (
    <>
      {pieces.map((piece, index) => {
        if (typeof piece === 'string') return <Fragment key={index}>{piece}</Fragment>;
        if ('half' in piece) return <span key={index} className="cjk-half">{piece.half}</span>;
        if ('open' in piece) {
          return (
            <span key={index} className={piece.lineStart ? 'cjk-open cjk-line-start' : 'cjk-open'}>
              {piece.open}
            </span>
          );
        }
        if ('tight' in piece) return <span key={index} className="cjk-tight">{piece.tight}</span>;
        if ('spread' in piece) {
          const spacing = { letterSpacing: `${piece.spread}px`, marginRight: piece.trailing ? `${-piece.spread}px` : undefined };
          return (
            <span key={index} className="cjk-spread" style={spacing}>
              <Pieces pieces={piece.pieces} />
            </span>
          );
        }
        return (
          <span key={index} className="cjk-keep">
            <Pieces pieces={piece.keep} />
          </span>
        );
      })}
    </>
  );
}

export function CjkText({ text }: { text: string }) {
  const pieces = useMemo(() => cjkPieces(text), [text]);
  const ref = useRef<HTMLSpanElement>(null);
  const layout = useLineLayout(ref, text);
  const set = useMemo(() => (layout ? setPieces(pieces, layout) : pieces), [pieces, layout]);
  return (
    <span className="cjk-text" ref={ref}>
      <Pieces pieces={set} />
    </span>
  );
}
