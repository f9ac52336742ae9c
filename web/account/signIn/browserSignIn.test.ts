// Outside the desktop shell: Google sign-in leaves for the service, which returns to the page with
// the session in the address fragment; the page picks it up once and clears the address.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { adoptSessionFromPageAddress } from '../session/pageAddressSession';
import { createSignInFlows } from './signInFlows';
import { expectNoSecretsLogged, useAuthHarness } from '../testing/authHarness';

const h = useAuthHarness();
afterEach(() => expectNoSecretsLogged(h));

const pageOrigin = 'http://127.0.0.1:7323';

async function returnedFragment(address: string): Promise<string> {
  const page = await (await fetch(address)).text();
  const target = /content="0;url=([^"]+)"/.exec(page)![1].replace(/&#(\d+);/g, (_m, code: string) => String.fromCharCode(Number(code)));
  return new URL(target).hash;
}

describe('Google sign-in in a plain browser', () => {
  it('leaves for the service with the page origin as redirect target and picks the returned session up', async () => {
    const navigate = vi.fn();
    const client = h.client();
    const flows = createSignInFlows({ client, config: h.config, environment: { navigator: { userAgent: 'Mozilla/5.0' } }, navigate, pageOrigin: () => pageOrigin });
    await expect(flows.signInWithGoogle()).resolves.toBeNull();
    const address = new URL(navigate.mock.calls[0][0]);
    expect(address.pathname).toBe('/auth/v1/authorize');
    expect([...address.searchParams]).toEqual([['provider', 'google'], ['redirect_to', pageOrigin]]);

    const clearHash = vi.fn();
    await adoptSessionFromPageAddress(client, { hash: await returnedFragment(address.toString()), clearHash });
    expect(clearHash).toHaveBeenCalledOnce();
    expect(client.readStoredSession()?.user.email).toBe('google.reader@quillmere.test');
    expect(await client.currentSession()).not.toBeNull();
  });

  it.each([
    ['an error', '#error=access_denied&error_description=no', true],
    ['tokens the service does not know', '#access_token=sat_00&refresh_token=srt_00&expires_in=3600', true],
    ['an ordinary fragment', '#section-2', false],
    ['no fragment', '', false],
  ])('stores nothing for %s', async (_case, hash, cleared) => {
    const clearHash = vi.fn();
    const client = h.client();
    await adoptSessionFromPageAddress(client, { hash, clearHash });
    expect(clearHash).toHaveBeenCalledTimes(cleared ? 1 : 0);
    expect(client.readStoredSession()).toBeNull();
  });
});
