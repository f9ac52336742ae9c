// The page of page-by-page reading: the source page or the reflowed page with its translation, each
// loaded on demand behind its placeholder.
import { Suspense } from 'react';
import { PdfPage, ReflowPage, type PageTranslationState } from '../../reader';
import type { Shell } from './createShell';
import { readyDocument, withPanels, type ShellState } from './shellState';

export function ReadingViews({ shell, state, translation }: { shell: Shell; state: ShellState; translation: PageTranslationState }) {
  const open = readyDocument(state);
  if (!open) return null;
  const set = shell.shell.set;
  const pdf = open.handle.document;
  return (
    <Suspense fallback={<div className="viewer-loading">正在啟動閱讀器</div>}>
      {state.view === 'page' ? (
        <PdfPage
          document={pdf}
          documentId={open.documentId}
          documentHash={open.documentHash}
          pageIndex={state.pageIndex}
          zoom={state.zoom}
          onZoomChange={(zoom) => set({ zoom })}
          onAction={(action, anchor) => void shell.assistant.selectionAction(action, anchor)}
          onSaveSelection={(anchor) =>
            set((current) => ({
              capture: { source: { pageIndex: anchor.pageIndex, excerpt: anchor.selectedText, sourceAnchor: anchor }, mode: 'note' },
              panels: withPanels(current.panels, ['studyCapture'], true),
            }))
          }
          sourceAnchor={state.markedAnchor ?? null}
        />
      ) : (
        <ReflowPage
          document={pdf}
          documentId={open.documentId}
          pageIndex={state.pageIndex}
          activeBlockId={state.activeBlock?.blockId ?? null}
          followActive={state.activeBlock?.source === 'notes'}
          onSelectBlock={(block) => set({ activeBlock: { blockId: block.blockId, source: 'reader' } })}
          onSaveBlock={(block) => void shell.actions.captureExcerpt(block.pageIndex, block.text, block.blockId)}
          onOpenOriginalPage={() => set({ view: 'page', zoom: 1 })}
          translation={!state.sourceReading && translation.translation?.pageIndex === state.pageIndex ? translation.translation.response : null}
          translationStatus={state.sourceReading ? 'idle' : translation.status}
        />
      )}
    </Suspense>
  );
}
