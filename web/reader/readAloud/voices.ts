// The voices of the device as read-aloud sees them, and the choice of a local one for a language.
import { localVoiceUnavailableMessage, ReaderSpeechError } from './speechErrors';

export interface SpeechVoice {
  default: boolean;
  lang: string;
  localService: boolean;
  name: string;
  voiceURI: string;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** A platform voice with its flags made strict and its texts made texts. */
export function toSpeechVoice(voice: unknown): SpeechVoice {
  const fields = typeof voice === 'object' && voice !== null ? (voice as Record<string, unknown>) : {};
  return {
    default: fields.default === true,
    lang: text(fields.lang),
    localService: fields.localService === true,
    name: text(fields.name),
    voiceURI: text(fields.voiceURI),
  };
}

export function normalizeLanguageTag(tag: string): string {
  return tag.trim().replaceAll('_', '-').toLowerCase();
}

function primarySubtag(tag: string): string {
  return normalizeLanguageTag(tag).split('-')[0];
}

/**
 * The index of the voice to read `language` with: the first local voice of exactly that tag, else
 * the first local voice of its primary language. Voices served over the network are never used.
 */
export function pickLocalVoice(voices: readonly SpeechVoice[], language: string): number {
  const wanted = normalizeLanguageTag(language);
  const exact = voices.findIndex((voice) => voice.localService && normalizeLanguageTag(voice.lang) === wanted);
  if (exact >= 0) return exact;
  const primary = primarySubtag(language);
  const related = primary === '' ? -1 : voices.findIndex((voice) => voice.localService && primarySubtag(voice.lang) === primary);
  if (related >= 0) return related;
  throw new ReaderSpeechError('local-voice-unavailable', localVoiceUnavailableMessage(language));
}
