// One reflowed block: its source text, or the translated passages that stand for it, each marked
// for the selection tools and with a way to its source.
import { useState } from 'react';
import type { ContentBlock } from '../../store';
import { FormulaText } from '../../app';
import { readingTextAttributes } from '../selection/readingMarkup';
import type { BlockPassage } from './mapTranslationToBlocks';
import { bulletList } from './bulletList';
import { headingShowsSource, pieceShape, type PieceShape } from './reflowLayout';

export interface ReflowBlockProps {
  block: ContentBlock;
  passages: readonly BlockPassage[] | undefined;
  active: boolean;
  /** The page where the paragraph begins whose part on this page the block is. */
  continuedFrom?: number;
  /** Whether the page has a translation: a continued block then says where its paragraph's is. */
  pageTranslated?: boolean;
  saveShown: boolean;
  onSelectBlock?(block: ContentBlock): void;
  onClickBlock(block: ContentBlock): void;
  onSaveBlock?(block: ContentBlock): void;
}

function Shown({ text, translated }: { text: string; translated: boolean }) {
  return translated ? <FormulaText text={text} /> : <>{text}</>;
}

function PieceText({ shape, text, term, translated }: { shape: PieceShape; text: string; term?: string; translated: boolean }) {
  const lead = term ? (
    <strong className="reflow-lead-in">
      <FormulaText text={term} />{' '}
    </strong>
  ) : null;
  if (shape.kind === 'heading') {
    return (
      <h3>
        <Shown text={text} translated={translated} />
      </h3>
    );
  }
  if (shape.kind === 'preformatted') {
    return (
      <pre className="source-listing reflow-listing" lang="en">
        {text}
      </pre>
    );
  }
  if (shape.kind === 'list') {
    return (
      <>
        {shape.list.intro || lead ? (
          <p>
            {lead}
            <Shown text={shape.list.intro} translated={translated} />
          </p>
        ) : null}
        <ul>
          {shape.list.items.map((item, position) => (
            <li key={position}>
              <Shown text={item} translated={translated} />
            </li>
          ))}
        </ul>
      </>
    );
  }
  return (
    <p>
      {lead}
      <Shown text={text} translated={translated} />
    </p>
  );
}

function SourcePanel({ block, source }: { block: ContentBlock; source: string }) {
  const [open, setOpen] = useState(false);
  if (!open) {
    return (
      <button type="button" className="reflow-source-toggle" onClick={() => setOpen(true)}>
        對照原文
      </button>
    );
  }
  const list = bulletList(source, block.text);
  return (
    <section className="reflow-source-panel" lang="en">
      <header>
        <span>原文依據（第 {block.pageIndex + 1} 頁）</span>
        <button type="button" onClick={() => setOpen(false)}>
          收合
        </button>
      </header>
      {list ? (
        <>
          {list.intro ? <p>{list.intro}</p> : null}
          <ul>
            {list.items.map((item, position) => (
              <li key={position}>{item}</li>
            ))}
          </ul>
        </>
      ) : (
        <p>{source}</p>
      )}
    </section>
  );
}

export function ReflowBlock({
  block,
  passages,
  active,
  continuedFrom,
  pageTranslated = false,
  saveShown,
  onSelectBlock,
  onClickBlock,
  onSaveBlock,
}: ReflowBlockProps) {
  const pieces = passages && passages.length > 0 ? passages : [{ body: block.text } as BlockPassage];
  const translated = passages !== undefined && passages.length > 0;
  const shapes = pieces.map((piece) => pieceShape(block, piece.body));
  const isHeading = shapes.every((shape) => shape.kind === 'heading');
  const isList = !isHeading && shapes.some((shape) => shape.kind === 'list');
  const classes = ['reflow-block', isHeading ? 'reflow-heading-block' : '', isList ? 'reflow-list-block' : '', active ? 'active' : '']
    .filter(Boolean)
    .join(' ');
  return (
    <div
      className={classes}
      data-block-id={block.blockId}
      onMouseEnter={() => onSelectBlock?.(block)}
      onClick={() => onClickBlock(block)}
    >
      {continuedFrom !== undefined && !translated ? (
        <p className="reflow-continued">{pageTranslated ? `續上頁：整段的譯文在第 ${continuedFrom + 1} 頁` : '續上頁'}</p>
      ) : null}
      {pieces.map((piece, position) => {
        const shape = shapes[position];
        const source = piece.source ?? block.text;
        const kind = translated ? 'translation' : 'original';
        return (
          <div key={position} className="reflow-piece">
            <div {...readingTextAttributes(kind, [{ pageIndex: block.pageIndex, blockId: block.blockId, excerpt: source }])}>
              <PieceText shape={shape} text={piece.body} term={shape.kind === 'heading' ? undefined : piece.term} translated={translated} />
            </div>
            {translated && (shape.kind !== 'heading' || headingShowsSource(piece.body)) ? <SourcePanel block={block} source={source} /> : null}
          </div>
        );
      })}
      {saveShown && onSaveBlock && block.kind === 'paragraph' && !isHeading ? (
        <button
          type="button"
          className="reflow-save"
          onClick={(event) => {
            event.stopPropagation();
            onSaveBlock(block);
          }}
        >
          筆記／記憶卡
        </button>
      ) : null}
    </div>
  );
}
