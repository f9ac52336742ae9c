/**
 * Where the store learns who is signed in. The account module installs its
 * provider at start-up with `setCurrentUserProvider`; until then (and in
 * tests that install nothing) the reader counts as signed out.
 */

export interface CurrentUser {
  id: string;
}

export type CurrentUserProvider = () => Promise<CurrentUser | null>;

const signedOut: CurrentUserProvider = async () => null;

let provider: CurrentUserProvider = signedOut;

/** Installs the provider of the signed-in user; without an argument, restores "signed out". */
export function setCurrentUserProvider(next?: CurrentUserProvider): void {
  provider = next ?? signedOut;
}

/** The signed-in user's id, or null; a failing provider counts as signed out. */
export async function currentUserId(): Promise<string | null> {
  try {
    const user = await provider();
    return user && typeof user.id === 'string' && user.id.length > 0 ? user.id : null;
  } catch {
    return null;
  }
}
