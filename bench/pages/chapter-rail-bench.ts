// The chapter rail of a 500-chapter book in the browser, drawn in the app's theme and fonts: each
// keystroke of a search re-derives the desk's view and renders the filtered rail. A keystroke's time
// is the work until the rail is laid out and painted, without the wait for the screen's next frame;
// a frame is drawn between keystrokes, as between a reader's. The first keystroke comes once the
// rail's first draw is over, as a reader's comes after moving to the search box.
import { createElement } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { ChapterRail } from '../../web/reader/chapterDesk/ChapterRail';
import { deskView } from '../../web/reader/chapterDesk/deskView';
import { deskInputs } from '../../web/reader/chapterDesk/testing/deskInputs';
import { deriveDocumentId, type DocumentSection } from '../../web/store';
import '../../web/app/theme.css';
import '../../web/reader/chapterDesk/chapterDesk.css';

declare global {
  interface Window {
    benchRail(chapters: number, query: string): Promise<{ search: string; ms: number }[]>;
  }
}

const topics = ['Renal physiology', 'Acid base balance', 'Cardiac output', 'Pulmonary circulation', 'Hepatic metabolism', 'Neural control'];

function book(count: number): DocumentSection[] {
  const documentId = deriveDocumentId('rail bench');
  return Array.from({ length: count }, (_, n) => ({
    sectionId: `c${n}`,
    documentId,
    title: `${(n % 99) + 1} ${topics[n % topics.length]} and the regulation of system ${n}`,
    depth: 0,
    pageStart: n * 4,
    pageEnd: n * 4 + 3,
    source: 'pdf-outline' as const,
  }));
}

/**
 * Waits for the next frame to be drawn: the time its paint took, from its animation callback to a
 * message posted there, which runs once the frame is painted.
 */
function nextFramePaintMs(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const started = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now() - started);
      channel.port2.postMessage(undefined);
    }),
  );
}

/**
 * Waits as a reader does between seeing the rail and typing in its search box, so that the first
 * keystroke is not timed with what its first draw left running: the raster of the rail's tiles and
 * the collection of the first render's garbage.
 */
async function railSettled(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 500));
  await nextFramePaintMs();
}

window.benchRail = async (count, query) => {
  const sections = book(count);
  const outlineTitles = Object.fromEntries(sections.filter((_, n) => n % 2 === 0).map((section) => [section.sectionId, `第 ${section.sectionId} 章：腎臟與酸鹼平衡`]));
  // The rail as the desk shows it: a side column that scrolls on its own.
  const host = document.getElementById('root')!;
  host.className = 'chapter-desk-rail';
  const root = createRoot(host);
  const choose = () => undefined;
  const render = (typed: string) =>
    flushSync(() =>
      root.render(
        createElement(ChapterRail, {
          view: deskView(deskInputs({ sections, outlineTitles, pageIndex: 40, pageCount: count * 4, query: typed, autoNotes: false })),
          query: typed,
          onQueryChange: () => undefined,
          outlineStatus: 'ready',
          bookMap: undefined,
          onChoose: choose,
        }),
      ),
    );
  render('');
  await railSettled();
  const times: { search: string; ms: number }[] = [];
  for (const typed of [...Array.from(query, (_, n) => query.slice(0, n + 1)), ...Array.from(query, (_, n) => query.slice(0, query.length - n - 1))]) {
    await nextFramePaintMs();
    const started = performance.now();
    render(typed);
    void host.offsetHeight;
    const laidOut = performance.now() - started;
    times.push({ search: typed, ms: laidOut + (await nextFramePaintMs()) });
  }
  root.unmount();
  return times;
};
