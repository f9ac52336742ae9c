// Hands link clicks that would leave the page (target "_blank", or control/shift held) to the
// opener, so the address opens in the system's default handler instead of the web view.
(function () {
  'use strict';
  const OPENED_OUTSIDE = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    const anchor = path.find(function (node) {
      return node && typeof node.tagName === 'string' && node.tagName.toUpperCase() === 'A';
    });
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch (_) {
      return;
    }
    if (!OPENED_OUTSIDE.includes(url.protocol)) return;
    event.preventDefault();
    const bridge = window.nativeShellBridge;
    if (bridge) bridge.invoke('plugin:opener|open_url', { url: anchor.href }).catch(function () {});
  });
})();
