import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import { AccessibleModal, ReaderSheet } from '../../../web/app/sheets';
import { report } from './events';
import './sheets.css';

const query = new URLSearchParams(location.search);
const fillerHeight = Number(query.get('filler') ?? '0');
const desktopSide = query.has('side');

function SheetsPage() {
  const [first, setFirst] = useState(false);
  const [second, setSecond] = useState(false);
  const [modal, setModal] = useState(false);

  return (
    <main id="page">
      <h1>Sheets</h1>
      <button id="open-first" type="button" onClick={() => setFirst(true)}>
        open first
      </button>
      <button id="open-modal" type="button" onClick={() => setModal(true)}>
        open modal
      </button>
      <div id="tall" style={{ height: 3000 }}>
        page content
      </div>
      {first ? (
        <ReaderSheet
          title="第一層"
          eyebrow="測試"
          desktopSide={desktopSide}
          onClose={() => {
            report('close-first');
            setFirst(false);
          }}
        >
          <button id="open-second" type="button" onClick={() => setSecond(true)}>
            open second
          </button>
          <input id="first-field" aria-label="field" />
          <button id="first-hidden" type="button" hidden>
            hidden
          </button>
          <button id="first-last" type="button">
            last
          </button>
          <div id="filler" style={{ height: fillerHeight }} />
        </ReaderSheet>
      ) : null}
      {second ? (
        <ReaderSheet
          title="第二層"
          onClose={() => {
            report('close-second');
            setSecond(false);
          }}
        >
          <button id="second-only" type="button">
            inside second
          </button>
        </ReaderSheet>
      ) : null}
      <AccessibleModal
        open={modal}
        onClose={() => {
          report('close-modal');
          setModal(false);
        }}
        overlayClassName="test-modal-overlay"
        surfaceClassName="test-modal"
        ariaLabel="測試對話框"
        closeOnBackdrop
      >
        <button id="modal-button" type="button">
          ok
        </button>
      </AccessibleModal>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <SheetsPage />
  </StrictMode>,
);
