// An answer of the service: the source-only view, or the summary with synced sections, their
// evidence and figures, the follow-up question and the warnings. Model text is never markup.
import { useState } from 'react';
import type { AnalysedDocument } from '../../pdf';
import type { LearningResponse } from '../../store';
import { FormulaText } from '../../app';
import type { ActiveBlock, SetActiveBlock } from './activeBlock';
import { EvidenceList, type JumpToEvidence } from './EvidenceList';
import { SectionFigures } from './SectionFigures';
import { SyncedSection } from './SyncedSection';
import './answers.css';

export interface LearningResponseViewProps {
  response: LearningResponse;
  activeBlock: ActiveBlock | undefined;
  setActiveBlock: SetActiveBlock;
  document?: AnalysedDocument | null;
  documentId?: string;
  onJump?: JumpToEvidence;
}

export const aiLabel = 'AI 整理 · 請核對原文';
export const noEvidenceText = '這段未提供原文依據，請勿視為書中結論。';

function Warnings({ warnings }: { warnings: readonly string[] }) {
  if (warnings.length === 0) return null;
  return (
    <ul className="response-warnings">
      {warnings.map((warning, index) => (
        <li key={index}>{warning}</li>
      ))}
    </ul>
  );
}

function SourceOnlyView({ response, onJump }: Pick<LearningResponseViewProps, 'response' | 'onJump'>) {
  return (
    <div className="learning-response is-source-only">
      <p className="response-notice" role="note">
        <FormulaText text={response.summary} />
      </p>
      {response.sections.map((section, index) => (
        <section key={index} className="response-section">
          <h3>{section.heading}</h3>
          <p>
            <FormulaText text={section.body} />
          </p>
          <details>
            <summary>查看原文依據</summary>
            <EvidenceList evidence={section.evidence} onJump={onJump} />
          </details>
        </section>
      ))}
      <Warnings warnings={response.warnings} />
    </div>
  );
}

export function LearningResponseView(props: LearningResponseViewProps) {
  const { response, activeBlock, setActiveBlock, document, documentId, onJump } = props;
  const [showEvidence, setShowEvidence] = useState(false);
  if (response.verificationStatus === 'source-only') return <SourceOnlyView response={response} onJump={onJump} />;
  const cautioned = new Set(
    response.verificationIssues.filter((issue) => issue.location === 'section').map((issue) => issue.sectionIndex),
  );
  return (
    <div className="learning-response">
      <p className="response-label">{response.mode === 'translate' ? '忠實翻譯' : aiLabel}</p>
      <p className="response-summary">
        <FormulaText text={response.summary} />
      </p>
      {response.sections.map((section, index) => {
        const blockIds = section.evidence.map((item) => item.blockId);
        const pages = [...new Set(section.evidence.map((item) => item.pageIndex))];
        return (
          <SyncedSection key={index} blockIds={blockIds} activeBlock={activeBlock} setActiveBlock={setActiveBlock} className="response-section">
            <h3>{section.heading}</h3>
            <p>
              <FormulaText text={section.body} />
            </p>
            {document && documentId ? (
              <SectionFigures
                document={document}
                documentId={documentId}
                blockIds={blockIds}
                pages={pages}
                captionTranslations={response.captionTranslations}
              />
            ) : null}
            {cautioned.has(index) ? <p className="response-caution">這段有部分內容無法完全對應原文。</p> : null}
            {section.evidence.length === 0 ? (
              <p className="response-caution">{noEvidenceText}</p>
            ) : showEvidence ? (
              <EvidenceList evidence={section.evidence} onJump={onJump} />
            ) : null}
          </SyncedSection>
        );
      })}
      <section className="response-follow-up">
        <h3>想一想</h3>
        <p>
          <FormulaText text={response.followUp} />
        </p>
      </section>
      <Warnings warnings={response.warnings} />
      <button type="button" className="evidence-toggle" aria-expanded={showEvidence} onClick={() => setShowEvidence((shown) => !shown)}>
        {showEvidence ? '收起原文' : '查看原文'}
      </button>
    </div>
  );
}
