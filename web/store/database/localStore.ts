/**
 * Small values in the web view's local key-value storage. Keys written by an
 * older build under the "brindova_" prefix are moved to their current key
 * the first time they are read.
 */

export const authSessionKey = 'quillmere_auth_session';
export const userSettingsKey = 'quillmere_user_settings';

/** Every key of the wrapper; deleting an account removes each of them. */
export const storedKeys = [authSessionKey, userSettingsKey] as const;

const productPrefix = 'quillmere_';
const legacyPrefix = 'brindova_';

/** The key an older build used for `key`: "brindova_" and the key without its product prefix. */
export function legacyKeyOf(key: string): string {
  return legacyPrefix + key.slice(productPrefix.length);
}

/** The local storage, or nothing when the web view has none or refuses access. */
export function safeLocalStorage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored text, moving a value found only under the legacy key to the current key. */
export function readStoredValue(key: string): string | undefined {
  const storage = safeLocalStorage();
  if (!storage) return undefined;
  const current = storage.getItem(key);
  if (current !== null) return current;
  const legacyKey = legacyKeyOf(key);
  const legacy = storage.getItem(legacyKey);
  if (legacy === null) return undefined;
  try {
    storage.setItem(key, legacy);
    storage.removeItem(legacyKey);
  } catch {
    // The move is retried on the next read; the value is still given now.
  }
  return legacy;
}

/** Stores the text; a failure of the storage itself (such as a full storage) reaches the caller. */
export function writeStoredValue(key: string, value: string): void {
  safeLocalStorage()?.setItem(key, value);
}

/** Removes the key and its legacy key. */
export function removeStoredValue(key: string): void {
  const storage = safeLocalStorage();
  if (!storage) return;
  storage.removeItem(key);
  storage.removeItem(legacyKeyOf(key));
}
