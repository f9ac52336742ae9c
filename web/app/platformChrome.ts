// What the front end adjusts in the platform's chrome. On the desktop and the web only the
// keyboard inset exists, and it is always zero.
export function applyDesktopChrome(root: HTMLElement = document.documentElement): void {
  root.style.setProperty('--reader-keyboard-inset', '0px');
}
