// The book's glossary as the reader sees it: searchable, with personal renderings marked.
import { useMemo, useState } from 'react';
import { ArrowUUpLeft, PencilSimple, X } from '@phosphor-icons/react';
import type { GlossaryTerm, UserOverride } from '../../store';
import { filterGlossaryTerms } from './glossaryFilter';
import { applyGlossaryOverrides } from '../corrections/userOverrides';
import '../corrections/correctionSheets.css';

export interface GlossaryPanelProps {
  /** The stored terms of the book. */
  terms: readonly GlossaryTerm[];
  overrides?: readonly UserOverride[];
  /** The open book's content hash: overrides saved against another printing are ignored. */
  documentHash?: string;
  onClose?: () => void;
  onSelectTerm?: (term: GlossaryTerm) => void;
  onEditTerm?: (term: GlossaryTerm, override: UserOverride | undefined, conflict: boolean) => void;
}

export function GlossaryPanel({ terms, overrides = [], documentHash, onClose, onSelectTerm, onEditTerm }: GlossaryPanelProps) {
  const [query, setQuery] = useState('');
  const applied = useMemo(() => applyGlossaryOverrides(terms, overrides, documentHash), [terms, overrides, documentHash]);
  const storedOf = useMemo(() => new Map(applied.map((term, index) => [term, terms[index]])), [applied, terms]);
  const shown = useMemo(() => filterGlossaryTerms(applied, query), [applied, query]);
  const trimmedQuery = query.trim();

  return (
    <aside className="glossary-panel" aria-label="專業術語對照">
      <header className="glossary-panel-header">
        <h2>術語對照</h2>
        <span lang="en">GLOSSARY</span>
        <span>{terms.length}</span>
        {onClose && (
          <button type="button" aria-label="關閉術語面板" onClick={onClose}>
            <X aria-hidden="true" />
          </button>
        )}
      </header>
      <input
        type="search"
        aria-label="搜尋術語"
        placeholder="搜尋中英文術語…"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {trimmedQuery !== '' && terms.length > 0 && shown.length === 0 && <p>找不到「{trimmedQuery}」</p>}
      <ul className="glossary-panel-list">
        {shown.map((term) => {
          const stored = storedOf.get(term)!;
          return (
            <li key={term.termId}>
              <strong>{term.targetTerm}</strong>
              {term.personalOverride && <span className="glossary-panel-badge">我的譯名</span>}
              {term.personalConflict && <span className="glossary-panel-badge">模型已更新</span>}
              {term.sourceTerm !== term.targetTerm && <div lang="en">{term.sourceTerm}</div>}
              {term.domain && <div>{term.domain}</div>}
              {term.definition && <p>{term.definition}</p>}
              {term.sourceBlockIds.length === 0 ? (
                <span>原文位置未標記</span>
              ) : onSelectTerm ? (
                <button type="button" onClick={() => onSelectTerm(stored)}>
                  <ArrowUUpLeft aria-hidden="true" /> 返回原文
                </button>
              ) : (
                <span>原文已標記</span>
              )}
              {onEditTerm && (
                <button type="button" onClick={() => onEditTerm(stored, term.personalOverride, term.personalConflict)}>
                  <PencilSimple aria-hidden="true" /> 編輯譯名
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </aside>
  );
}
