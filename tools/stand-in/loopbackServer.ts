// Serves a stand-in's request handler on the loopback interface over real sockets: each chunk of
// a streamed body is written as it comes, and a body that fails drops the connection.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export type StandInHandler = (request: Request, signal: AbortSignal) => Promise<Response>;

export interface LoopbackServer {
  /** Base address, e.g. http://127.0.0.1:7324 */
  readonly url: string;
  close(): Promise<void>;
}

const loopbackHosts = new Set(['127.0.0.1', '::1', 'localhost']);

async function toRequest(incoming: IncomingMessage, origin: string, signal: AbortSignal): Promise<Request> {
  const headers = new Headers();
  for (const [name, value] of Object.entries(incoming.headers)) {
    if (Array.isArray(value)) for (const item of value) headers.append(name, item);
    else if (value !== undefined) headers.set(name, value);
  }
  const method = incoming.method ?? 'GET';
  let body: ArrayBuffer | undefined;
  if (method !== 'GET' && method !== 'HEAD') {
    const chunks: Buffer[] = [];
    for await (const chunk of incoming) chunks.push(chunk as Buffer);
    const joined = Buffer.concat(chunks);
    body = joined.buffer.slice(joined.byteOffset, joined.byteOffset + joined.byteLength) as ArrayBuffer;
  }
  return new Request(new URL(incoming.url ?? '/', origin), { method, headers, body, signal });
}

async function send(response: Response, outgoing: ServerResponse): Promise<void> {
  const headers: Record<string, string> = {};
  response.headers.forEach((value, name) => (headers[name] = value));
  outgoing.writeHead(response.status, headers);
  outgoing.flushHeaders();
  if (!response.body) {
    outgoing.end();
    return;
  }
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (outgoing.destroyed) return;
      await new Promise<void>((written) => outgoing.write(value, () => written()));
    }
    outgoing.end();
  } catch {
    // A body that fails drops the connection, after what was written has left.
    setTimeout(() => outgoing.destroy(), 10);
  } finally {
    if (outgoing.destroyed) reader.cancel().catch(() => {});
  }
}

/** Listens on `host` (a loopback address) and `port` (0: any free port). */
export function listenOnLoopback(handler: StandInHandler, host = '127.0.0.1', port = 0): Promise<LoopbackServer> {
  if (!loopbackHosts.has(host)) return Promise.reject(new Error(`The stand-in only listens on loopback, not ${host}`));
  const server = createServer((incoming, outgoing) => {
    incoming.socket.setNoDelay(true);
    const gone = new AbortController();
    outgoing.on('close', () => {
      if (!outgoing.writableFinished) gone.abort(new Error('The client went away'));
    });
    const address = server.address() as AddressInfo;
    const origin = `http://${address.family === 'IPv6' ? `[${address.address}]` : address.address}:${address.port}`;
    toRequest(incoming, origin, gone.signal)
      .then((request) => handler(request, gone.signal))
      .then((response) => send(response, outgoing))
      .catch(() => {
        if (!outgoing.headersSent) outgoing.writeHead(500, { 'Content-Type': 'application/json' });
        outgoing.end(JSON.stringify({ error: 'stand_in_failure' }));
      });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address() as AddressInfo;
      const shown = address.family === 'IPv6' ? `[${address.address}]` : address.address;
      resolve({
        url: `http://${shown}:${address.port}`,
        close: () =>
          new Promise<void>((done) => {
            server.closeAllConnections();
            server.close(() => done());
          }),
      });
    });
  });
}
