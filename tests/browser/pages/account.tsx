// The account panel on its own against the stand-in authentication service on loopback (its
// address in ?auth=), with the reader store in the real IndexedDB.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../web/app/theme.css';
import { AuthClient } from '../../../web/account/session/authClient';
import { createAccountServices } from '../../../web/account/session/accountServices';
import { createSignInFlows } from '../../../web/account/signIn/signInFlows';
import { localSourcesDatabaseNames } from '../../../web/sources';
import { AuthOverlayView } from '../../../web/account/panel';
import { currentReaderStore, ReaderStore, setCurrentUserProvider } from '../../../web/store';
import { report } from './events';

declare global {
  interface Window {
    accountPage: {
      userId(): string | null;
      signIn(email: string, password: string): Promise<string>;
      openStore(): Promise<string | undefined>;
      createDatabase(name: string, owner?: string): Promise<void>;
      localSourcesNames(id: string): string[];
      databases(): Promise<string[]>;
      open(): void;
    };
  }
}

const query = new URLSearchParams(location.search);
const config = { baseUrl: query.get('auth') ?? 'http://127.0.0.1:9', anonKey: 'browser-test-anon-key', callbackUrl: 'app.quillmere.reader://auth/callback' };
const client = new AuthClient({ config });
const flows = createSignInFlows({ client, config });
const realServices = createAccountServices(client, flows, { otherDatabases: localSourcesDatabaseNames });
const blankUser = { userId: 'blank-user', email: '', displayName: '', provider: 'email', createdAt: '2026-01-01T00:00:00Z' };
const services = query.get('user') === 'blank' ? { ...realServices, getCurrentUser: async () => blankUser } : realServices;
setCurrentUserProvider(async () => {
  const id = client.storedUserId();
  return id ? { id } : null;
});

let openPanel: () => void = () => undefined;

window.accountPage = {
  userId: () => client.storedUserId(),
  async signIn(email, password) {
    return (await flows.signInWithPassword(email, password)).user.userId;
  },
  async openStore() {
    return (await currentReaderStore())?.name;
  },
  async createDatabase(name, owner) {
    const store = await ReaderStore.open(indexedDB, name);
    if (owner) await store.claimOwnerIfUnowned(owner);
    store.close();
  },
  localSourcesNames: localSourcesDatabaseNames,
  async databases() {
    return (await indexedDB.databases()).map((info) => info.name ?? '').sort();
  },
  open: () => openPanel(),
};

function Page() {
  const [open, setOpen] = useState(query.has('open'));
  openPanel = () => setOpen(true);
  return (
    <>
      <button type="button" id="outside">外面</button>
      <AuthOverlayView
        isOpen={open}
        account={services}
        onClose={() => {
          report('close');
          setOpen(false);
        }}
        onSessionChange={(user) => report(`session:${user ? user.userId : 'none'}`)}
      />
    </>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
