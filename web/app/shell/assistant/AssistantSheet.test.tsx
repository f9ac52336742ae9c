// @vitest-environment jsdom
import { act, createRef } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { agentMessages } from '../../../api';
import type { ReadingScope } from '../../../store';
import { buttonLabelled, useTestRoot } from '../../testing/renderedDialog';
import { AssistantSheet, type AssistantSheetProps } from './AssistantSheet';

const { render } = useTestRoot();

const scope = { kind: 'chapter', documentId: 'd', label: '第 1 章', pageStart: 0, pageEnd: 2, anchorIds: [] } as unknown as ReadingScope;

function show(message: string) {
  const onSignIn = vi.fn();
  const props: AssistantSheetProps = {
    task: { taskId: 't', title: '本章重點', pageNumber: 1, scope, status: 'error', message },
    bookOpen: true,
    pdf: undefined,
    documentId: 'd',
    pageNumber: 1,
    scope,
    menuOpen: false,
    menuEntries: [],
    composer: '',
    composerRef: createRef(),
    notes: { target: undefined, pages: [], done: 0, total: 0 } as unknown as AssistantSheetProps['notes'],
    autoNotes: false,
    activeBlock: undefined,
    setActiveBlock: vi.fn(),
    onClose: vi.fn(),
    onScopeAction: vi.fn(),
    onJump: vi.fn(),
    onToggleAutoNotes: vi.fn(),
    onComposer: vi.fn(),
    onAsk: vi.fn(),
    onMenu: vi.fn(),
    onChooseScope: vi.fn(),
    onSignIn,
  };
  render(<AssistantSheet {...props} />);
  return onSignIn;
}

describe('AssistantSheet', () => {
  it('offers a sign-in after a request refused for want of one', () => {
    const onSignIn = show(agentMessages.signInForAi);
    expect(document.querySelector('.assistant-error')?.textContent).toBe('登入後才能使用雲端 AI。');
    act(() => buttonLabelled('登入').click());
    expect(onSignIn).toHaveBeenCalledOnce();
  });

  it('offers no sign-in after any other failure', () => {
    show('連線逾時，請稍後再試。');
    expect(document.querySelector('.assistant-sign-in')).toBeNull();
  });
});
