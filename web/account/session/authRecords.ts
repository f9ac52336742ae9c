// The service's session and user as they arrive and are stored, and their mapping onto the
// front end's own records `AuthSession` and `AuthUser` (`toAuthSession`).
import { z } from 'zod';
import { isRecord, onFirstUse } from '../../store';

export interface AuthUser {
  userId: string;
  email: string;
  displayName: string;
  provider: string;
  createdAt: string;
}

export interface AuthSession {
  user: AuthUser;
  accessToken: string;
  /** ISO 8601 time in UTC at which the access token expires. */
  expiresAt: string;
}

const serviceUserSchema = onFirstUse(() =>
  z.looseObject({
    id: z.string().min(1),
    email: z.string().nullish(),
    created_at: z.string().nullish(),
    user_metadata: z.looseObject({ full_name: z.unknown().optional() }).nullish(),
    app_metadata: z.looseObject({ provider: z.unknown().optional() }).nullish(),
  }),
);

export type ServiceUser = z.infer<typeof serviceUserSchema>;

/** A stored session record: only one with both tokens, an expiry and a user counts. */
const storedSessionSchema = onFirstUse(() =>
  z.looseObject({
    access_token: z.string().min(1),
    refresh_token: z.string().min(1),
    token_type: z.string().optional(),
    expires_in: z.number().optional(),
    expires_at: z.number(),
    user: serviceUserSchema,
  }),
);

export type ServiceSession = z.infer<typeof storedSessionSchema>;

export function parseServiceUser(value: unknown): ServiceUser | null {
  const parsed = serviceUserSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

/** A stored value read back as a session record, or null when it is not one. */
export function parseStoredSession(value: unknown): ServiceSession | null {
  const parsed = storedSessionSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

/**
 * A session answer of the service as the record to store: when the answer lacks `expires_at`,
 * it is now (whole seconds, rounded) plus `expires_in`. Null when the answer holds no session.
 */
export function sessionFromAnswer(answer: unknown, nowMs: number): ServiceSession | null {
  if (!isRecord(answer)) return null;
  const expiresIn = answer.expires_in;
  const withExpiry =
    typeof answer.expires_at === 'number' || typeof expiresIn !== 'number' || !Number.isFinite(expiresIn)
      ? answer
      : { ...answer, expires_at: Math.round(nowMs / 1000) + expiresIn };
  return parseStoredSession(withExpiry);
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value.length > 0 ? value : undefined;
}

export function toAuthUser(user: ServiceUser): AuthUser {
  return {
    userId: user.id,
    email: user.email ?? '',
    displayName: nonEmptyText(user.user_metadata?.full_name) ?? 'Reader User',
    provider: nonEmptyText(user.app_metadata?.provider) ?? 'email',
    createdAt: user.created_at ?? '',
  };
}

/** The moment the access token expires, in milliseconds since the epoch. */
export function expiresAtMs(session: ServiceSession): number {
  return session.expires_at * 1000;
}

export function toAuthSession(session: ServiceSession): AuthSession {
  const expiry = new Date(expiresAtMs(session));
  return {
    user: toAuthUser(session.user),
    accessToken: session.access_token,
    expiresAt: session.expires_at && !Number.isNaN(expiry.getTime()) ? expiry.toISOString() : '1970-01-01T00:00:00.000Z',
  };
}
