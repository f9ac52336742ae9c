// Sets a run of reading text with the prepared marks of cjkRuns: half-width punctuation and short
// parenthesised Latin kept on one line, drawn by typesetting.css.
import { Fragment, useMemo } from 'react';
import { cjkPieces, type CjkPiece } from './cjkRuns';

function Pieces({ pieces }: { pieces: CjkPiece[] }) {
  return (
    <>
      {pieces.map((piece, index) => {
        if (typeof piece === 'string') return <Fragment key={index}>{piece}</Fragment>;
        if ('half' in piece) return <span key={index} className="cjk-half">{piece.half}</span>;
        if ('open' in piece) return <span key={index} className="cjk-open">{piece.open}</span>;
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
  return <Pieces pieces={pieces} />;
}
