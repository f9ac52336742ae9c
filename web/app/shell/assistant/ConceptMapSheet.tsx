// The concept map of a scope: loading, failed, or the map whose nodes lead back to the source.
import type { EvidenceReference } from '../../../store';
import { ConceptMapView } from '../../../study';
import { ReaderSheet, SignInNotice } from '../../sheets';
import type { ConceptMapState } from '../shellState';

const failureText = '概念圖暫時無法產生，請稍後再試。';

export interface ConceptMapSheetProps {
  state: ConceptMapState;
  /** What the map covers, in the reader's language. */
  title: string | undefined;
  onClose(): void;
  onJump(target: EvidenceReference): void;
  onSignIn(): void;
}

export function ConceptMapSheet({ state, title, onClose, onJump, onSignIn }: ConceptMapSheetProps) {
  return (
    <ReaderSheet title="概念圖" eyebrow="AI 整理 · 點節點回原文" className="concept-map-sheet" onClose={onClose}>
      {state.status === 'loading' ? <p role="status">正在根據這段內容畫概念圖…</p> : null}
      {state.status === 'error' ? (
        state.code === 'concept-map-sign-in' ? <SignInNotice failure={failureText} onSignIn={onSignIn} /> : <p role="alert">{failureText}</p>
      ) : null}
      {state.status === 'ready' ? (
        <>
          {title ? <h3 className="concept-map-scope">{title}</h3> : null}
          <p>這是 AI 依原文整理的結構，不是書中原圖；點任一節點即可回到原文核對。</p>
          <ConceptMapView map={state.map} name={title} blocks={state.blocks} onJump={onJump} />
        </>
      ) : null}
    </ReaderSheet>
  );
}
