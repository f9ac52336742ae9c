// What the worker thread's entry uses of pdf.js's worker module, which ships without types.
declare module 'pdfjs-dist/legacy/build/pdf.worker.mjs' {
  export const WorkerMessageHandler: {
    /** Serves the documents that the main side asks for over `port`. */
    initializeFromPort(port: object): void;
  };
}
