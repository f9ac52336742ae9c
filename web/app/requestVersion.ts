// The identity of the settings that shape a chapter translation: translated chapters and their
// checkpoints remember it, and a change of any of these six inputs makes them stale.
import { hashText } from '../store';
import type { ReaderSettings } from './readerSettings';

export const CHAPTER_PROTOCOL = 'reader-chapter-1';

type RequestInputs = Pick<
  ReaderSettings,
  'sourceLanguage' | 'targetLanguage' | 'academicDomain' | 'readingMode' | 'readingInstruction'
>;

/** The compact JSON text that is hashed; the key order is part of the identity. */
export function requestVersionText(settings: RequestInputs): string {
  return JSON.stringify({
    protocol: CHAPTER_PROTOCOL,
    sourceLanguage: settings.sourceLanguage,
    targetLanguage: settings.targetLanguage,
    academicDomain: settings.academicDomain,
    readingMode: settings.readingMode,
    readingInstruction: settings.readingInstruction,
  });
}

export function requestVersion(settings: RequestInputs): string {
  return hashText(requestVersionText(settings));
}
