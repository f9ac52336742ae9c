// @vitest-environment jsdom
import { act, createElement, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEscape, useEscapeToClose } from './escapeStack';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Panel({ active, onClose }: { active: boolean; onClose: () => void }) {
  useEscapeToClose(active, onClose);
  return null;
}

const roots: Array<() => void> = [];
function mount(element: ReturnType<typeof createElement>) {
  const root = createRoot(document.createElement('div'));
  act(() => root.render(element));
  roots.push(() => act(() => root.unmount()));
  return root;
}

afterEach(() => {
  roots.splice(0).forEach((unmount) => unmount());
});

function pressEscape(): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
  window.dispatchEvent(event);
  return event;
}

describe('the Escape stack', () => {
  it('runs only the newest entry and lets the key pass when empty', () => {
    const lower = vi.fn();
    const upper = vi.fn();
    mount(createElement(Panel, { active: true, onClose: lower }));
    const top = mount(createElement(Panel, { active: true, onClose: upper }));
    expect(pressEscape().defaultPrevented).toBe(true);
    expect([lower.mock.calls.length, upper.mock.calls.length]).toEqual([0, 1]);

    act(() => top.render(createElement(Panel, { active: false, onClose: upper })));
    expect(fireEscape()).toBe(true);
    expect(lower).toHaveBeenCalledTimes(1);

    roots.splice(0).forEach((unmount) => unmount());
    expect(fireEscape()).toBe(false);
    expect(pressEscape().defaultPrevented).toBe(false);
  });

  it('calls the latest close action of a component', () => {
    const first = vi.fn();
    const second = vi.fn();
    function Switching() {
      const [useSecond, setUseSecond] = useState(false);
      useEscapeToClose(true, useSecond ? second : () => {
        first();
        setUseSecond(true);
      });
      return null;
    }
    mount(createElement(Switching));
    act(() => {
      fireEscape();
    });
    act(() => {
      fireEscape();
    });
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 1]);
  });
});
