// A section of an answer tied to its evidence blocks: it lights up with the active block, makes its
// first evidence block active when pointed at, and scrolls itself into view when the reader moved.
import { useEffect, useRef, type ReactNode, type SyntheticEvent } from 'react';
import type { ActiveBlock, SetActiveBlock } from './activeBlock';

export interface SyncedSectionProps {
  blockIds: readonly string[];
  activeBlock: ActiveBlock | undefined;
  setActiveBlock: SetActiveBlock;
  className?: string;
  children: ReactNode;
}

/** Events that come from an evidence jump belong to the jump, not to the section. */
const fromEvidenceJump = (event: SyntheticEvent) =>
  event.target instanceof Element && event.target.closest('[data-evidence-jump]') !== null;

export function SyncedSection({ blockIds, activeBlock, setActiveBlock, className, children }: SyncedSectionProps) {
  const ref = useRef<HTMLElement>(null);
  const active = activeBlock !== undefined && blockIds.includes(activeBlock.blockId);
  const fromReader = active && activeBlock.source === 'reader';

  useEffect(() => {
    if (fromReader) ref.current?.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [fromReader, activeBlock]);

  const activate = (event: SyntheticEvent) => {
    if (blockIds.length === 0 || fromEvidenceJump(event)) return;
    setActiveBlock({ blockId: blockIds[0], source: 'notes' });
  };

  return (
    <section
      ref={ref}
      className={`synced-section${active ? ' is-active' : ''}${className ? ` ${className}` : ''}`}
      data-block-ids={blockIds.join(' ')}
      data-active={active ? 'true' : undefined}
      tabIndex={0}
      onMouseEnter={activate}
      onFocus={activate}
      onClick={activate}
    >
      {children}
    </section>
  );
}
