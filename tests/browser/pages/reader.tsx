// The real application shell as the entry mounts it. With ?crash=1 a view below the error boundary
// throws while rendering, to show the fallback.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import '../../../web/account';
import { installReadableStreamIteration } from '../../../web/app/readableStreamIteration';
import { ReaderApp } from '../../../web/app/shell/ReaderApp';
import { ReaderErrorBoundary } from '../../../web/app/ReaderErrorBoundary';

installReadableStreamIteration();

function Crash(): never {
  throw new Error('a view failed while rendering');
}

const crash = new URLSearchParams(location.search).has('crash');
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ReaderErrorBoundary>{crash ? <Crash /> : <ReaderApp />}</ReaderErrorBoundary>
  </StrictMode>,
);
