// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { arrowKeyPageDelta, type PageKeyEvent } from './arrowKeyPageDelta';

function event(key: string, change: Partial<PageKeyEvent> = {}): PageKeyEvent {
  return {
    key,
    defaultPrevented: false,
    isComposing: false,
    altKey: false,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    target: document.body,
    ...change,
  };
}

function element(html: string): Element {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  document.body.append(holder);
  return holder.querySelector('[data-target]')!;
}

describe('arrowKeyPageDelta', () => {
  it.each([
    ['ArrowRight', event('ArrowRight'), false, false, 1],
    ['ArrowLeft', event('ArrowLeft'), false, false, -1],
    ['another key', event('PageDown'), false, false, 0],
    ['Shift+ArrowRight', event('ArrowRight', { shiftKey: true }), false, false, 0],
    ['Control+ArrowLeft', event('ArrowLeft', { ctrlKey: true }), false, false, 0],
    ['a composition', event('ArrowRight', { isComposing: true }), false, false, 0],
    ['a handled key', event('ArrowRight', { defaultPrevented: true }), false, false, 0],
    ['an open dialog', event('ArrowRight'), true, false, 0],
    ['selected text', event('ArrowLeft'), false, true, 0],
    ['a text field', event('ArrowLeft', { target: element('<input data-target>') }), false, false, 0],
    ['inside an editable element', event('ArrowLeft', { target: element('<div contenteditable=""><b data-target>x</b></div>') }), false, false, 0],
    ['a non-editable contenteditable', event('ArrowLeft', { target: element('<div contenteditable="false" data-target></div>') }), false, false, -1],
    ['a slider', event('ArrowRight', { target: element('<div role="slider" data-target></div>') }), false, false, 0],
    ['a toolbar', event('ArrowRight', { target: element('<div role="toolbar"><button data-target></button></div>') }), false, false, 0],
  ])('%s', (_, keyEvent, dialogOpen, textSelected, delta) => {
    expect(arrowKeyPageDelta(keyEvent, dialogOpen, textSelected)).toBe(delta);
  });

  it('keeps the last page on ArrowRight once the shell clamps the step', () => {
    const pageCount = 12;
    const next = Math.min(pageCount - 1, Math.max(0, 11 + arrowKeyPageDelta(event('ArrowRight'), false, false)));
    expect(next).toBe(11);
  });
});
