// The signed-in reader's access token, as the service client asks for it. The authentication
// client installs its provider at start-up; until then, and after sign-out, there is no token.

export type AccessTokenProvider = () => Promise<string | null | undefined>;

let provider: AccessTokenProvider | null = null;

export function setAccessTokenProvider(next: AccessTokenProvider | null): void {
  provider = next;
}

export async function currentAccessToken(): Promise<string | undefined> {
  const token = provider ? await provider() : undefined;
  return token || undefined;
}
