// @vitest-environment jsdom
import { IDBFactory } from 'fake-indexeddb';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { createTranslationStandIn } from '../../../tools/stand-in/translationStandIn';
import { ReaderStore, type DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import type { OutlineStatus } from '../bookMap/useBookMapBuilder';
import { forgetAnsweredOutlineRequests, type LoadOutlineTitlesOptions } from './loadOutlineTitles';
import { useOutlineTitles } from './useOutlineTitles';
import { actUntil, nextTurn } from '../../testing/waitUntil';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const section = (sectionId: string, title: string): DocumentSection => ({
  sectionId,
  documentId,
  title,
  depth: 0,
  pageStart: 0,
  pageEnd: 0,
  source: 'pdf-outline',
});

let root: Root;
let store: ReaderStore;
let standIn: ReturnType<typeof createTranslationStandIn>;
let shown: Readonly<Record<string, string>>[];
let options: Omit<LoadOutlineTitlesOptions, 'signal'>;

function Probe({ sections, status }: { sections: DocumentSection[]; status: OutlineStatus }) {
  shown.push(useOutlineTitles(documentId, sections, status, options));
  return null;
}

/** Lets the page's promises run until the hook shows `expected`. */
async function shows(expected: Record<string, string>): Promise<void> {
  await actUntil(() => JSON.stringify(shown.at(-1)) === JSON.stringify(expected), { what: `the titles ${JSON.stringify(expected)}` });
  expect(shown.at(-1)).toEqual(expected);
}

beforeEach(async () => {
  forgetAnsweredOutlineRequests();
  root = createRoot(document.createElement('div'));
  store = await ReaderStore.open(new IDBFactory());
  standIn = createTranslationStandIn();
  shown = [];
  options = {
    store,
    settings: { academicDomain: 'general', targetLanguage: 'zh-TW' },
    makeClient: async () => createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'r', fetcher: standIn.fetch }),
  };
});

afterEach(() => {
  act(() => root.unmount());
  store.close();
});

describe('useOutlineTitles', () => {
  it('shows no titles until the outline is ready and the answer is in', async () => {
    const sections = [section('a', 'Renal physiology')];
    act(() => root.render(<Probe sections={sections} status="loading" />));
    await act(nextTurn);
    expect(standIn.requests).toHaveLength(0);
    act(() => root.render(<Probe sections={sections} status="ready" />));
    expect(shown.at(-1)).toEqual({});
    await shows({ a: '〔zh-TW〕Renal physiology' });
  });

  it('cancels the earlier request when the sections change', async () => {
    const hold = standIn.hold({ endpoint: 'outline', call: 1 });
    act(() => root.render(<Probe sections={[section('a', 'Renal physiology')]} status="ready" />));
    await act(() => hold.reached);
    act(() => root.render(<Probe sections={[section('b', 'Acid and base')]} status="ready" />));
    await shows({ b: '〔zh-TW〕Acid and base' });
    expect(standIn.requests[0].clientGone).toBe(true);
  });
});
