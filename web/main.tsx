// The front end's entry: make the platform's streams iterable before anything touches pdf.js, keep
// focus rings for the keyboard, create the authentication client, and render the shell under its
// error boundary.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installFocusModality, installReadableStreamIteration, ReaderErrorBoundary } from './app';
import { ReaderApp } from './app/shell/ReaderApp';
import { isLocalDevelopment } from './buildConfig';
import './app/theme.css';
// Creates the one authentication client and tells the store and the service client who is signed in.
import * as account from './account';
import { localSourcesDatabaseNames } from './sources';
import { existingReaderStore } from './store';

// A development build (the desktop test build among them) lets automation reach the account
// module this page runs; the shipped build leaves the branch out.
if (isLocalDevelopment) Object.defineProperty(window, 'quillmereAccount', { value: account });

// Deleting the account deletes its local-sources databases too.
account.deleteWithAccount(localSourcesDatabaseNames);

installReadableStreamIteration();
installFocusModality();

// The shelf's store is looked for (and, where there is one, opened) now rather than after the first
// frame: on a first start the answer often comes before that frame, which is then the home itself.
void existingReaderStore();

const root = document.getElementById('root');
if (!root) throw new Error('Reader root element was not found');

createRoot(root).render(
  <StrictMode>
    <ReaderErrorBoundary>
      <ReaderApp />
    </ReaderErrorBoundary>
  </StrictMode>,
);
