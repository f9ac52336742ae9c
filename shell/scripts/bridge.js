// The page's command object. `invoke(name, args)` posts the call to the shell and returns a
// promise of the command's value; it rejects with the command's error value. The invoke key is
// substituted by the shell per page.
(function (key) {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmereInvoke;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse;
  function invoke(cmd, args) {
    if (typeof cmd !== 'string') return Promise.reject('invoke: the command name must be a string');
    let sent;
    try {
      sent = post({ key: key, cmd: cmd, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(error);
    }
    return sent.then(function (text) {
      const reply = parse(text);
      if (reply.ok) return reply.payload;
      throw reply.payload;
    });
  }
  Object.defineProperty(window, 'nativeShellBridge', {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})(__QUILLMERE_INVOKE_KEY__);
