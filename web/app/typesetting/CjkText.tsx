// Sets a run of reading text with the prepared marks of cjkRuns: half-width punctuation and short
// parenthesised Latin kept on one line, drawn by typesetting.css; where the engine cannot justify
// Chinese, its lines are justified by letter spacing (useLineLayout). Highlighted ranges (a search's
// matches) are drawn as marks inside whatever pieces hold them, so they never change the layout.
import { Fragment, useMemo, useRef, type ReactNode } from 'react';
import { cjkPieces } from './cjkRuns';
import { setPieces, setPieceText, type SetPiece } from './lineSpreads';
import { useLineLayout } from './useLineLayout';

/** Ranges [from, to) of the text to highlight, in order and apart. */
export type TextMarks = readonly (readonly [number, number])[];

/** The characters of `text`, which starts at offset `at` of the run, with the highlighted ones marked. */
function marked(text: string, at: number, marks: TextMarks): ReactNode {
  const parts: ReactNode[] = [];
  let start = 0;
  for (const [from, to] of marks) {
    const begin = Math.max(start, from - at);
    const end = Math.min(text.length, to - at);
    if (end <= begin) continue;
    if (begin > start) parts.push(text.slice(start, begin));
    parts.push(<mark key={begin}>{text.slice(begin, end)}</mark>);
    start = end;
  }
  if (parts.length === 0) return text;
  if (start < text.length) parts.push(text.slice(start));
  return parts;
}

function Pieces({ pieces, at, marks }: { pieces: SetPiece[]; at: number; marks: TextMarks }) {
  let offset = at;
  return (
    <>
      {pieces.map((piece, index) => {
        const start = offset;
        offset += setPieceText(piece).length;
        if (typeof piece === 'string') return <Fragment key={index}>{marked(piece, start, marks)}</Fragment>;
        if ('half' in piece) return <span key={index} className="cjk-half">{marked(piece.half, start, marks)}</span>;
        if ('open' in piece) {
          return (
            <span key={index} className={piece.lineStart ? 'cjk-open cjk-line-start' : 'cjk-open'}>
              {marked(piece.open, start, marks)}
            </span>
          );
        }
        if ('tight' in piece) return <span key={index} className="cjk-tight">{marked(piece.tight, start, marks)}</span>;
        if ('spread' in piece) {
          const spacing = { letterSpacing: `${piece.spread}px`, marginRight: piece.trailing ? `${-piece.spread}px` : undefined };
          return (
            <span key={index} className="cjk-spread" style={spacing}>
              <Pieces pieces={piece.pieces} at={start} marks={marks} />
            </span>
          );
        }
        return (
          <span key={index} className="cjk-keep">
            <Pieces pieces={piece.keep} at={start} marks={marks} />
          </span>
        );
      })}
    </>
  );
}

const noMarks: TextMarks = [];

export function CjkText({ text, marks = noMarks }: { text: string; marks?: TextMarks }) {
  const pieces = useMemo(() => cjkPieces(text), [text]);
  const ref = useRef<HTMLSpanElement>(null);
  const layout = useLineLayout(ref, text);
  const set = useMemo(() => (layout ? setPieces(pieces, layout) : pieces), [pieces, layout]);
  return (
    <span className="cjk-text" ref={ref}>
      <Pieces pieces={set} at={0} marks={marks} />
    </span>
  );
}
