import type { MouseEvent } from 'react';
import { isLocalDevelopment } from '../../buildConfig';
import { CompanionAvatar } from './CompanionAvatar';

export interface BrandLinkProps {
  /** Returns to the shelf from wherever the header stands. */
  onHome(): void;
}

/** The header's brand: the mark and the name, a way back to the shelf, and the development marker in a development build. */
export function BrandLink({ onHome }: BrandLinkProps) {
  const follow = (event: MouseEvent<HTMLAnchorElement>) => {
    // The return happens here; following the link would reload the page and drop writes still waiting.
    event.preventDefault();
    onHome();
  };
  return (
    <a className="brand-link" href="/" aria-label="Quillmere · 覽帆 首頁" onClick={follow}>
      <CompanionAvatar variant="brand" size={22} />
      <span>Quillmere · 覽帆</span>
      {isLocalDevelopment ? <span className="development-marker">開發版</span> : null}
    </a>
  );
}
