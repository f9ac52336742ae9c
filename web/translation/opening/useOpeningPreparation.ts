// The opening preparation of the open book as React state: one preparation per book, targets,
// account and reading settings, replaced whenever any of them changes.
import { useEffect, useMemo, useState } from 'react';
import type { ReadingMode } from '../../app';
import { currentReaderStore, type ChapterTarget, type ReaderStore } from '../../store';
import { createOpeningPreparation, defaultOpeningReadAhead, type OpeningPreparation, type OpeningProgress } from './openingPreparation';
import type { PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';

export interface OpeningIdentity {
  documentHash: string;
  accountId: string;
  requestVersion: string;
  readingMode?: ReadingMode;
  readingQuestion?: string;
}

export interface OpeningRunOptions {
  /** The page run; `expandPage` when not given. */
  runPage?: ChapterPageRunner<PageRunDocument>;
  /** Absent: the current account's store; null: no store. */
  store?: ReaderStore | null;
}

export interface OpeningPreparationState {
  preparation: OpeningPreparation | undefined;
  progress: OpeningProgress | undefined;
  /** True while a preparation is expected for these inputs but not set up yet. */
  pending: boolean;
}

interface PreparationState {
  key: string;
  preparation: OpeningPreparation;
  progress: OpeningProgress | undefined;
}

function targetsSignature(targets: readonly ChapterTarget[]): string {
  return JSON.stringify(targets.map((target) => [target.key, target.title, target.pageStart, target.pageEnd]));
}

export function useOpeningPreparation(
  document: PageRunDocument | null | undefined,
  documentId: string | null | undefined,
  targets: readonly ChapterTarget[],
  identity: OpeningIdentity,
  enabled: boolean,
  options: OpeningRunOptions = {},
): OpeningPreparationState {
  const signature = targetsSignature(targets);
  const { documentHash, accountId, requestVersion, readingMode, readingQuestion } = identity;
  const { runPage, store } = options;
  const inputsKey = JSON.stringify([documentId, signature, documentHash, accountId, requestVersion, readingMode, readingQuestion, enabled]);
  const [state, setState] = useState<PreparationState | undefined>();
  // The targets are compared by their keys, titles and bounds, not by identity.
  const stableTargets = useMemo(() => targets, [signature]);
  const expected = enabled && !!document && !!documentId && stableTargets.length > 0;

  useEffect(() => {
    setState(undefined);
    if (!expected) return undefined;
    const controller = new AbortController();
    let preparation: OpeningPreparation | undefined;
    let latest: OpeningProgress | undefined;
    void (async () => {
      const chosen = store === undefined ? await currentReaderStore() : (store ?? undefined);
      if (controller.signal.aborted) return;
      preparation = createOpeningPreparation({
        document: document!,
        documentId: documentId!,
        documentHash,
        requestVersion,
        targets: stableTargets,
        initialReadAhead: defaultOpeningReadAhead,
        store: chosen,
        readingMode,
        readingQuestion,
        signal: controller.signal,
        runPage,
        onChange: (progress) => {
          latest = progress;
          if (controller.signal.aborted || !preparation) return;
          setState((current) => (current && current.preparation === preparation ? { ...current, progress } : current));
        },
      });
      setState({ key: inputsKey, preparation, progress: latest });
    })();
    return () => controller.abort();
    // Replaced when the inputs' identity changes, not on every new runner function.
  }, [document, inputsKey, store]);

  const current = state?.key === inputsKey ? state : undefined;
  return {
    preparation: current?.preparation,
    progress: current?.progress,
    pending: expected && current === undefined,
  };
}
