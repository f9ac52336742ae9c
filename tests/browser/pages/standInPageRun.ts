// A chapter run's page run for the test pages: the page's paragraphs sent as one streamed learning
// request to the translation stand-in on loopback (its address is the page's "agent" query
// parameter). A page without text fails as the page run fails it: there is nothing to read.
import { createAgentApiClient } from '../../../web/api/agentApiClient';
import { createServiceSession } from '../../../web/api/serviceSession';
import { pageParagraphs } from '../../../web/pdf/figures/pageFigureImages';
import { expandPage, type PageRunDocument } from '../../../web/translation/pageRun/expandPage';
import type { ChapterPageRunner } from '../../../web/translation/pageRun/pageRunner';
import { throwIfRequestsStopped } from '../../../web/translation/pageRun/pageRunErrors';

class NoReadableSourceError extends Error {
  override readonly name = 'NoReadableSourceError';
}

const client = createAgentApiClient({
  baseURL: new URLSearchParams(location.search).get('agent') ?? '',
  requireAccessToken: false,
  fetcher: (input, init) => fetch(input, init),
});

export const standInPageRun: ChapterPageRunner<PageRunDocument> = async (options) => {
  const page = await options.document.getPage(options.pageIndex + 1);
  const blocks = await pageParagraphs(page, options.documentId, options.pageIndex);
  if (blocks.length === 0) throw new NoReadableSourceError('這一頁沒有可讀文字');
  // Nothing is stored here: once the run stops asking the service, the page has no answer.
  throwIfRequestsStopped(options.mayRequest);
  const result = await client.runLearningStream(
    {
      taskId: crypto.randomUUID(),
      mode: 'translate',
      scope: { kind: 'section', documentId: options.documentId, label: options.label, pageStart: options.pageIndex, pageEnd: options.pageIndex, anchorIds: [] },
      blocks,
      targetLanguage: 'zh-TW',
    },
    (section, index) => options.onSection?.(section, index),
    { signal: options.signal },
  );
  return result.response;
};

/** The application's own page run (its neighbour pages, triage and figures) against the stand-in, storing nothing. */
export const standInApplicationPageRun: ChapterPageRunner<PageRunDocument> = (options) =>
  expandPage({ ...options, store: null, service: createServiceSession(async () => client) }, 'translate');
