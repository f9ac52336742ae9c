// Where the settings record lives: one key of the local key-value storage.
// Access goes through these two functions so the settings module never touches storage itself.
export const SETTINGS_STORAGE_KEY = 'quillmere_user_settings';

function storage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

export function readSettingsText(): string | undefined {
  return storage()?.getItem(SETTINGS_STORAGE_KEY) ?? undefined;
}

/** Stores the text; does nothing without storage; a failure of the storage itself reaches the caller. */
export function writeSettingsText(text: string): void {
  storage()?.setItem(SETTINGS_STORAGE_KEY, text);
}
