// The sheet's controller: one per paragraphs, language and driver, kept across lists that still
// hold the paragraph being read, closed (a microtask later, unless bound again at once) when
// replaced or unmounted; bound to the page's lifecycle while in use.
import { useEffect, useRef, useState } from 'react';
import { createReadAloudController, type ReadAloudController, type ReadAloudState } from './readAloudController';
import { bindReadAloudLifecycle } from './readAloudLifecycle';
import { keepsReadAloudController, type ReadAloudInputs } from './readAloudSession';

interface Built {
  controller: ReadAloudController;
  language: string;
  driver: ReadAloudInputs['driver'];
  paragraphsJson: string;
}

function build(inputs: ReadAloudInputs, paragraphsJson: string): Built {
  const { paragraphs, language, driver } = inputs;
  return { controller: createReadAloudController({ paragraphs, language, driver }), language, driver, paragraphsJson };
}

export function useReadAloudController(inputs: ReadAloudInputs): { controller: ReadAloudController; state: ReadAloudState } {
  const paragraphsJson = JSON.stringify(inputs.paragraphs);
  const built = useRef<Built>(undefined);
  if (!built.current) built.current = build(inputs, paragraphsJson);
  const last = built.current;
  if (last.paragraphsJson !== paragraphsJson || last.language !== inputs.language || last.driver !== inputs.driver) {
    if (keepsReadAloudController(last, last.controller.getState(), last.controller.paragraphs, inputs)) {
      last.controller.replaceParagraphs(inputs.paragraphs);
      last.paragraphsJson = paragraphsJson;
    } else {
      built.current = build(inputs, paragraphsJson);
    }
  }
  const controller = built.current.controller;
  const [seen, setSeen] = useState(() => ({ controller, state: controller.getState() }));
  const closing = useRef(new Set<ReadAloudController>());

  useEffect(() => {
    closing.current.delete(controller);
    const unsubscribe = controller.subscribe((state) => setSeen({ controller, state }));
    const unbind = bindReadAloudLifecycle(controller);
    const pending = closing.current;
    return () => {
      unsubscribe();
      unbind();
      pending.add(controller);
      queueMicrotask(() => {
        if (pending.delete(controller)) void controller.close();
      });
    };
  }, [controller]);

  return { controller, state: seen.controller === controller ? seen.state : controller.getState() };
}
