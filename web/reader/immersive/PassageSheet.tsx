// The tools of one passage: adjust the translation, explain, check the source, note, card. Each
// tool closes the sheet first and runs on the next animation frame.
import { useState } from 'react';
import { FormulaText, ReaderSheet } from '../../app';
import type { ImmersivePassage } from './immersivePassages';

export type ExcerptAction = (page: number, sourceText: string, blockId: string | undefined) => void;

export interface PassageSheetProps {
  passage: ImmersivePassage;
  sourceOnly: boolean;
  onClose(): void;
  onOpenSource(page: number): void;
  onEditTranslation?(target: NonNullable<ImmersivePassage['target']>): void;
  onExplainExcerpt?: ExcerptAction;
  onCaptureExcerpt?: ExcerptAction;
  onCreateCard?: ExcerptAction;
}

interface Tool {
  label: string;
  hint: string;
  run(): void;
}

export function PassageSheet({
  passage,
  sourceOnly,
  onClose,
  onOpenSource,
  onEditTranslation,
  onExplainExcerpt,
  onCaptureExcerpt,
  onCreateCard,
}: PassageSheetProps) {
  const [sourceView, setSourceView] = useState(false);
  const eyebrow = `原文第 ${passage.sourcePage + 1} 頁`;
  const thenRun = (action: () => void) => () => {
    onClose();
    requestAnimationFrame(action);
  };
  const excerptTool = (label: string, hint: string, action: ExcerptAction | undefined): Tool[] =>
    action ? [{ label, hint, run: thenRun(() => action(passage.sourcePage, passage.sourceText, passage.firstBlockId)) }] : [];
  const target = passage.target;

  const tools: Tool[] = [
    ...(onEditTranslation && target && !sourceOnly
      ? [{ label: '調整翻譯', hint: passage.conflict ? '核對新的 AI 譯文' : '修改用語或句子', run: thenRun(() => onEditTranslation(target)) }]
      : []),
    ...excerptTool('解說', '幫助理解這一段', onExplainExcerpt),
    { label: '核對原文', hint: '查看作者原句', run: () => setSourceView(true) },
    ...excerptTool('寫筆記', '記下重點或想法', onCaptureExcerpt),
    ...excerptTool('製成卡片', '需要時再複習', onCreateCard),
  ];

  if (sourceView) {
    return (
      <ReaderSheet title="核對原文" eyebrow={eyebrow} desktopSide className="immersive-passage-sheet" onClose={() => setSourceView(false)}>
        <div className="immersive-passage-source" lang="en">
          <FormulaText text={passage.sourceText} />
        </div>
        <div className="immersive-passage-source-actions">
          <button type="button" onClick={thenRun(() => onOpenSource(passage.sourcePage))}>
            {` 開啟第 ${passage.sourcePage + 1} 頁原件`}
          </button>
          <button type="button" onClick={() => setSourceView(false)}>
            返回段落工具
          </button>
        </div>
      </ReaderSheet>
    );
  }
  return (
    <ReaderSheet title="這一段" eyebrow={eyebrow} desktopSide className="immersive-passage-sheet" onClose={onClose}>
      {passage.text ? (
        <div className="immersive-passage-quote cjk-justified">
          <FormulaText text={passage.text} />
        </div>
      ) : null}
      <div className="immersive-passage-tools" role="group" aria-label="段落操作">
        {tools.map((tool) => (
          <button key={tool.label} type="button" onClick={tool.run}>
            <strong>{tool.label}</strong>
            <span>{tool.hint}</span>
          </button>
        ))}
      </div>
    </ReaderSheet>
  );
}
