// Read-aloud stops when the reader leaves the application.
import type { ReadAloudController } from './readAloudController';

/** Stops reading whenever the document becomes hidden; the returned function unbinds. */
export function bindReadAloudLifecycle(controller: Pick<ReadAloudController, 'stop'>, target: Document = document): () => void {
  const onVisibility = () => {
    if (target.visibilityState === 'hidden') void controller.stop();
  };
  target.addEventListener('visibilitychange', onVisibility);
  return () => target.removeEventListener('visibilitychange', onVisibility);
}
