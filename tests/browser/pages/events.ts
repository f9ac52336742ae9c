// What a test page reports to the test: a list of named events on the window.
declare global {
  interface Window {
    pageEvents: string[];
  }
}

window.pageEvents = [];

export function report(event: string): void {
  window.pageEvents.push(event);
}
