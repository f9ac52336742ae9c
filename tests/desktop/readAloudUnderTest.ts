// Read-aloud bundled on its own, so the desktop test can run it in the real program's web view
// over the web view's own speech synthesis: the controller with the default driver, and the sheet.
import { createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { createReadAloudController, type ReadAloudState } from '../../web/reader/readAloud/readAloudController';
import { ReadAloudSheet } from '../../web/reader/readAloud/ReadAloudSheet';
import type { ReadAloudParagraph } from '../../web/reader/readAloud/speechChunks';

/** Every utterance handed to the engine, by its text. */
export const spoken: string[] = [];
/** Every utterance the engine has finished with (`end` or `error`), by its text. */
export const finished: string[] = [];
const speak = speechSynthesis.speak.bind(speechSynthesis);
speechSynthesis.speak = (utterance) => {
  spoken.push(utterance.text);
  for (const type of ['end', 'error']) utterance.addEventListener(type, () => finished.push(utterance.text), { once: true });
  speak(utterance);
};

/** Resolves after the tasks queued so far with no delay have run (a zero-delay timer queued now runs after them). */
export const afterQueuedTasks = (): Promise<void> => new Promise((resolve) => setTimeout(() => setTimeout(resolve, 0), 0));

export interface Reading {
  states: ReadAloudState[];
  play(): Promise<void>;
  pause(): Promise<void>;
  close(): Promise<void>;
}

export function startReading(paragraphs: ReadAloudParagraph[], language: string, maxChars: number): Reading {
  const controller = createReadAloudController({ paragraphs, language, maxChars });
  const states: ReadAloudState[] = [];
  controller.subscribe((state) => states.push(state));
  return { states, play: () => controller.play(), pause: () => controller.pause(), close: () => controller.close() };
}

let root: Root | undefined;

export function showSheet(paragraphs: ReadAloudParagraph[], language: string): void {
  const host = document.createElement('div');
  document.body.append(host);
  root?.unmount();
  root = createRoot(host);
  root.render(createElement(ReadAloudSheet, { paragraphs, language }));
}
