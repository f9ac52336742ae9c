// pdf.js's worker in a Node worker thread: it serves the document requests that the main thread
// sends, as its worker does in a Web Worker of the web view. Node runs this file as it stands
// (its types are stripped), outside any bundler.
import { parentPort } from 'node:worker_threads';
import { WorkerMessageHandler } from 'pdfjs-dist/legacy/build/pdf.worker.mjs';

if (!parentPort) throw new Error('pdf.js worker entry started outside a worker thread');
// The thread's port takes "message" listeners and posts with a transfer list as a Web Worker's
// global scope does, which is all pdf.js's worker asks of it.
WorkerMessageHandler.initializeFromPort(parentPort);
