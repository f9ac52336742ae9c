// One React root per test in a fresh host element, for the dialog tests under jsdom.
import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** Gives each test of the file a fresh root; `render` shows an element in it. */
export function useTestRoot(): { render(element: ReactNode): void } {
  let host: HTMLElement;
  let root: Root;
  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });
  return { render: (element) => act(() => root.render(element)) };
}

/** The page's text and its buttons by (part of) their label. */
export const pageText = () => document.body.textContent ?? '';
export const buttonLabelled = (label: string) =>
  [...document.querySelectorAll('button')].find((button) => button.textContent?.includes(label))!;
