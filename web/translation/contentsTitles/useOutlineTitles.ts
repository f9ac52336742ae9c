// The book's translated contents titles as React state: empty until known for the book, asked again
// when the book, the outline status or the sections change, the earlier request cancelled. While
// sections of the same book grow, the titles already known stay shown.
import { useEffect, useRef, useState } from 'react';
import type { DocumentSection } from '../../store';
import type { OutlineStatus } from '../bookMap/useBookMapBuilder';
import { loadOutlineTitles, type LoadOutlineTitlesOptions, type OutlineTitleMap } from './loadOutlineTitles';

const noTitles: OutlineTitleMap = Object.freeze({});

export function useOutlineTitles(
  documentId: string | null | undefined,
  sections: readonly DocumentSection[],
  outlineStatus: OutlineStatus,
  options?: Omit<LoadOutlineTitlesOptions, 'signal'>,
): OutlineTitleMap {
  const [titles, setTitles] = useState<{ documentId: string; map: OutlineTitleMap } | undefined>(undefined);
  // Where the titles come from (store, client, settings) is read when a request starts.
  const optionsRef = useRef(options);
  optionsRef.current = options;

  useEffect(() => {
    if (!documentId || outlineStatus !== 'ready' || sections.length === 0) return undefined;
    const controller = new AbortController();
    loadOutlineTitles(documentId, sections, { ...optionsRef.current, signal: controller.signal }).then(
      (map) => {
        if (!controller.signal.aborted) setTitles({ documentId, map });
      },
      () => undefined,
    );
    return () => controller.abort();
  }, [documentId, sections, outlineStatus]);

  return titles && titles.documentId === documentId ? titles.map : noTitles;
}
