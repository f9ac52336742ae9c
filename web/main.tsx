// Entry module. Until the application shell lands this page only proves the serving path:
// it runs as a module script and compiles one WebAssembly decoder fetched from the same origin.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { buildConfig, isLocalDevelopment } from './buildConfig';
// Creates the one authentication client and tells the store and the service client who is signed in.
import * as account from './account';

// A development build (the desktop test build among them) lets automation reach the account
// module this page runs; the shipped build leaves the branch out.
if (isLocalDevelopment) Object.defineProperty(window, 'quillmereAccount', { value: account });

const WASM_PROBE = '/pdfjs/wasm/openjpeg.wasm';

type Probe = { state: 'loading' } | { state: 'ok'; bytes: number } | { state: 'failed'; reason: string };

async function probeWasm(): Promise<Probe> {
  const response = await fetch(WASM_PROBE);
  if (!response.ok) return { state: 'failed', reason: `HTTP ${response.status}` };
  const type = response.headers.get('content-type') ?? '';
  const bytes = await response.arrayBuffer();
  await WebAssembly.compile(bytes);
  return type.startsWith('application/wasm')
    ? { state: 'ok', bytes: bytes.byteLength }
    : { state: 'failed', reason: `content type ${type || 'missing'}` };
}

function EntryPage() {
  const [probe, setProbe] = useState<Probe>({ state: 'loading' });
  useEffect(() => {
    probeWasm().then(setProbe, (error: unknown) => setProbe({ state: 'failed', reason: String(error) }));
  }, []);
  useEffect(() => {
    document.documentElement.dataset.wasmProbe = probe.state;
  }, [probe]);
  return (
    <main style={{ fontFamily: 'system-ui, sans-serif', padding: '48px' }}>
      <h1>{buildConfig.productName}</h1>
      <p data-testid="wasm-probe">
        {probe.state === 'ok' ? `WebAssembly ready (${probe.bytes} bytes)` : probe.state === 'failed' ? `WebAssembly failed: ${probe.reason}` : '…'}
      </p>
    </main>
  );
}

document.documentElement.dataset.moduleScript = 'ran';
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <EntryPage />
  </StrictMode>,
);
