// Local sources in the real browser: the XML and HTML parsers behind the EPUB reader and the
// captured-article importer, and the note sheets over a real IndexedDB store.
import { StrictMode, useEffect, useMemo, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import {
  createArticleDocument,
  createCapturedArticleDocument,
  NoteEditor,
  NoteEditorSheet,
  NotesListSheet,
  notesButtonLabel,
  parseEpubDocument,
  ReadableSourceStore,
  WriteNoteButton,
  type ReadableDocument,
  type ReadableNote,
} from '../../../web/sources';
import { buildBook } from '../../../web/sources/epub/testing/epubFixtures';
import { report } from './events';

declare global {
  interface Window {
    importChapter(chapterXml: string): Promise<{ code?: string; message?: string; texts?: string[] }>;
    importCapture(html: string): Promise<string>;
    closeDocument(): Promise<void>;
    reopenDocument(): Promise<void>;
    storedDraft(blockIndex: number): Promise<string | null>;
  }
}

window.importChapter = async (chapterXml) => {
  try {
    const document = await parseEpubDocument(buildBook({ chapters: [{ href: 'ch1.xhtml', body: chapterXml, whole: true }] }));
    return { texts: document.sections.flatMap((section) => section.blocks.map((block) => block.text)) };
  } catch (error) {
    return { code: (error as { code?: string }).code, message: (error as Error).message };
  }
};

window.importCapture = async (html) => {
  const document = createCapturedArticleDocument({ url: 'https://news.example.test/a', capturedAt: '2026-03-01T10:00:00Z', html, contentType: 'text/html' });
  return document.sourceText;
};

const essay = createArticleDocument({
  text: 'The first paragraph of the essay.\n\nThe second paragraph of the essay.\n\nThe third paragraph.',
  title: 'Essay',
});

function Workspace() {
  const [store, setStore] = useState<ReadableSourceStore | null>(null);
  const [document, setDocument] = useState<ReadableDocument | null>(null);
  const [notes, setNotes] = useState<ReadableNote[]>([]);
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const [listOpen, setListOpen] = useState(false);
  const current = useRef({ store, document, generation: 0 });
  current.current.store = store;
  current.current.document = document;

  const editor = useMemo(
    () =>
      new NoteEditor({
        store: () => current.current.store,
        document: () => current.current.document,
        generation: () => current.current.generation,
        runExclusive: async (work) => {
          setBusy(true);
          try {
            await work();
          } catch (error) {
            setMessage((error as Error).message);
          } finally {
            setBusy(false);
          }
        },
        setMessage,
        setNotes,
        goToBlock: (block) => report(`go:${block.readingOrder}`),
      }),
    [],
  );

  useEffect(() => {
    const open = async () => {
      const opened = await ReadableSourceStore.open('browser-reader');
      const putDraft = opened.putDraft.bind(opened);
      opened.putDraft = (draft) => {
        report(`draft:${draft.body}`);
        return putDraft(draft);
      };
      const getDraft = opened.getDraft.bind(opened);
      opened.getDraft = (...args) => {
        const read = getDraft(...args);
        // Reported once the editor, which asked first, has taken the answer.
        void read.then(
          () => undefined,
          () => undefined,
        ).then(() => report('draft-read'));
        return read;
      };
      await opened.putSource(essay);
      current.current.store = opened;
      current.current.document = essay;
      setStore(opened);
      setDocument(essay);
      setNotes(await opened.listNotes(essay.id));
      report('ready');
    };
    window.closeDocument = async () => {
      current.current.generation += 1;
      editor.close();
      const closing = current.current.store?.close();
      current.current.store = null;
      current.current.document = null;
      setStore(null);
      setDocument(null);
      await closing;
    };
    window.reopenDocument = open;
    window.storedDraft = async (index) => {
      const probe = await ReadableSourceStore.open('browser-reader');
      const draft = await probe.getDraft(essay.id, essay.hash, essay.sections[0].blocks[index].locator);
      await probe.close();
      return draft ? draft.body : null;
    };
    void open();
  }, [editor]);

  if (!document) return <p>沒有開啟的來源</p>;
  return (
    <main>
      <p id="workspace-message">{message}</p>
      <button type="button" id="notes-button" onClick={() => setListOpen(true)}>
        {notesButtonLabel(notes.length)}
      </button>
      {document.sections[0].blocks.map((block) => (
        <section key={block.blockId} id={`block-${block.readingOrder}`}>
          <p>{block.text}</p>
          <WriteNoteButton onClick={() => editor.open(block)} />
        </section>
      ))}
      <NoteEditorSheet editor={editor} message={message} busy={busy} />
      {listOpen ? (
        <NotesListSheet
          document={document}
          notes={notes}
          message={message}
          onClose={() => setListOpen(false)}
          onMessage={setMessage}
          onGoToBlock={(block) => report(`go:${block.readingOrder}`)}
        />
      ) : null}
    </main>
  );
}

createRoot(window.document.getElementById('root')!).render(
  <StrictMode>
    <Workspace />
  </StrictMode>,
);
