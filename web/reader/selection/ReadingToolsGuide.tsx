// The guide to the reading tools: what each does, one button per tool.
import { ReaderSheet } from '../../app';
import './selection.css';

export interface ReadingToolsGuideProps {
  pageMode: boolean;
  onClose(): void;
  onAsk(): void;
  onMap(): void;
  onOverview(): void;
  onNotes(): void;
  onReview(): void;
  onSwitchMode(): void;
  onReadAloud(): void;
  onGlossary(): void;
  onContents(): void;
}

interface Tool {
  name: string;
  description: string;
  run(): void;
  ai?: boolean;
}

interface ToolGroup {
  title: string;
  tools: Tool[];
}

function toolGroups(props: ReadingToolsGuideProps): ToolGroup[] {
  return [
    {
      title: '理解與整理',
      tools: [
        { name: '針對內容提問', description: '以目前頁面為範圍，問你想弄懂的問題', run: props.onAsk },
        { name: '產生概念圖', description: '用關聯圖整理目前章節的重點', run: props.onMap, ai: true },
        { name: '全書概覽', description: '依章節整理摘要，附上原文出處', run: props.onOverview, ai: true },
      ],
    },
    {
      title: '筆記與複習',
      tools: [
        { name: '我的筆記', description: '查看摘錄、想法，也能將筆記製成卡片', run: props.onNotes },
        { name: '記憶卡與測驗', description: '回顧已存內容，或產生本章練習', run: props.onReview },
      ],
    },
    {
      title: '閱讀方式',
      tools: [
        props.pageMode
          ? { name: '切換章節閱讀', description: '連續閱讀整章，捲動位置會自動保存', run: props.onSwitchMode }
          : { name: '切換逐頁閱讀', description: '一頁一頁讀；電腦支援左右方向鍵', run: props.onSwitchMode },
        { name: '朗讀譯文', description: '聆聽已完成的中文內容', run: props.onReadAloud },
        { name: '術語對照', description: '查看原文詞彙與中文譯名', run: props.onGlossary },
        { name: '章節目錄', description: '跳到想讀的章節', run: props.onContents },
      ],
    },
  ];
}

export function ReadingToolsGuide(props: ReadingToolsGuideProps) {
  const { onClose } = props;
  return (
    <ReaderSheet title="閱讀工具" onClose={onClose} desktopSide className="reading-tools-guide">
      <p className="reading-tools-intro">從看懂一段，到整理整本書。依照當下的需要選擇工具。</p>
      <section className="reading-tools-start">
        <h3>用你選的文字開始</h3>
        <p>電腦拖曳反白；手機長按後拉動選取範圍。可選一句或跨越段落，再點「解說」「寫筆記」或「看原文」。</p>
        <button type="button" onClick={onClose}>
          回到內容試試
        </button>
      </section>
      {toolGroups(props).map((group) => (
        <section key={group.title} className="reading-tools-group">
          <h3>{group.title}</h3>
          {group.tools.map((tool) => (
            <button
              key={tool.name}
              type="button"
              className="reading-tool-button"
              onClick={() => {
                onClose();
                requestAnimationFrame(() => tool.run());
              }}
            >
              <strong>{tool.name}</strong>
              {tool.ai ? <span className="reading-tool-badge">AI</span> : null}
              <small>{tool.description}</small>
            </button>
          ))}
        </section>
      ))}
      <p className="reading-tools-footnote">{['AI 功能在你點選後才執行', '筆記和已儲存內容可隨時查看。'].join('；')}</p>
    </ReaderSheet>
  );
}
