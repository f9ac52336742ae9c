import { describe, expect, test } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { contentHash, documentId } from '../../store/testing/testFixtures';
import { BookGeneration } from './bookGuard';
import { createOverviewRunner, overviewNeedsBookMessage, overviewNeedsStoreMessage } from './bookOverview';
import { createShellStore, type ReadyDocument } from './shellState';

const book: ReadyDocument = { title: 'Book', documentId, documentHash: contentHash, handle: { document: { numPages: 3 } } as LocalPdf };

function runner(open: ReadyDocument | undefined, onStore: () => void = () => undefined) {
  const generation = new BookGeneration<ReadyDocument>();
  generation.observe(open, null);
  const overview = createOverviewRunner({
    shell: createShellStore(),
    generation,
    openDocument: () => open,
    store: async () => {
      onStore();
      return undefined;
    },
    sections: () => [],
    settings: () => ({ targetLanguage: 'zh-TW', academicDomain: 'general' }),
    signedIn: () => true,
  });
  return { overview, generation };
}

describe('the book overview', () => {
  test.each([
    ['without a book', undefined, overviewNeedsBookMessage],
    ['without local storage', book, overviewNeedsStoreMessage],
  ])('%s fails with its message', async (_, open, message) => {
    await expect(runner(open).overview.generateOverview(new AbortController().signal)).rejects.toThrow(message);
  });

  test('a book changed while the run starts ends it as cancelled', async () => {
    let changed: () => void = () => undefined;
    const { overview, generation } = runner(book, () => changed());
    changed = () => generation.observe({ ...book }, null);
    await expect(overview.generateOverview(new AbortController().signal)).rejects.toMatchObject({ name: 'AbortError', message: 'Overview cancelled' });
  });
});
