// Speech over the web view's own speech synthesis.
import { isDesktopShell } from '../../account';
import { ReaderSpeechError, toReaderSpeechError, unsupportedSpeechMessage } from './speechErrors';
import { toSpeechVoice, type SpeechVoice } from './voices';

export interface SpeechRequest {
  text: string;
  language: string;
  rate: number;
  /** Index into the listing that the last `getSupportedVoices` returned. */
  voice: number;
}

export interface SpeechDriver {
  kind: 'native' | 'web';
  getSupportedVoices(): Promise<SpeechVoice[]>;
  speak(request: SpeechRequest): Promise<void>;
  stop(): Promise<void>;
}

/** The parts of the page's speech synthesis the driver uses. */
export interface SpeechEngine {
  synthesis: Pick<SpeechSynthesis, 'speaking' | 'pending' | 'getVoices' | 'speak' | 'cancel' | 'addEventListener' | 'removeEventListener'>;
  Utterance: new (text: string) => SpeechSynthesisUtterance;
}

export interface SpeechDriverOptions {
  engine?: SpeechEngine;
  /**
   * Take every voice of the engine as an on-device one. The desktop window's web view synthesises
   * speech on the machine but marks each of its voices as served over the network, so inside the
   * desktop shell this is on by default.
   */
  voicesOnDevice?: boolean;
  /** How long an empty voice list waits for the engine's first `voiceschanged`. */
  voicesWaitMs?: number;
}

const VOICES_WAIT_MS = 1_000;

function pageEngine(): SpeechEngine | undefined {
  const scope = globalThis as { speechSynthesis?: SpeechSynthesis; SpeechSynthesisUtterance?: typeof SpeechSynthesisUtterance };
  if (!scope.speechSynthesis || typeof scope.SpeechSynthesisUtterance !== 'function') return undefined;
  return { synthesis: scope.speechSynthesis, Utterance: scope.SpeechSynthesisUtterance };
}

function speechRate(rate: number): number {
  return Number.isFinite(rate) && rate >= 0.1 && rate <= 10 ? rate : 1;
}

/** The engine's voices; an empty list waits for its first `voiceschanged` (engines list voices late). */
function listVoices(engine: SpeechEngine, waitMs: number): Promise<SpeechSynthesisVoice[]> {
  const listed = engine.synthesis.getVoices();
  if (listed.length > 0) return Promise.resolve(listed);
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      engine.synthesis.removeEventListener('voiceschanged', done);
      resolve(engine.synthesis.getVoices());
    };
    const timer = setTimeout(done, waitMs);
    engine.synthesis.addEventListener('voiceschanged', done);
  });
}

export function createSpeechDriver(options: SpeechDriverOptions = {}): SpeechDriver {
  const engine = options.engine ?? pageEngine();
  const voicesOnDevice = options.voicesOnDevice ?? isDesktopShell();
  const voicesWaitMs = options.voicesWaitMs ?? VOICES_WAIT_MS;
  let listing: SpeechSynthesisVoice[] = [];

  const usable = (): SpeechEngine => {
    if (!engine) throw new ReaderSpeechError('unsupported', unsupportedSpeechMessage);
    return engine;
  };

  return {
    kind: 'web',
    async getSupportedVoices() {
      try {
        listing = [...(await listVoices(usable(), voicesWaitMs))];
        return listing.map((voice) => {
          const described = toSpeechVoice(voice);
          return voicesOnDevice ? { ...described, localService: true } : described;
        });
      } catch (failure) {
        throw toReaderSpeechError(failure);
      }
    },
    async speak({ text, language, rate, voice }) {
      try {
        const { synthesis, Utterance } = usable();
        // Only what is being spoken: the desktop web view's engine answers a cancel with nothing
        // to cancel by firing `end` of the utterance that ended last once more.
        if (synthesis.speaking || synthesis.pending) synthesis.cancel();
        const utterance = new Utterance(text);
        const chosen = listing[voice];
        if (chosen) utterance.voice = chosen;
        utterance.lang = language;
        utterance.rate = speechRate(rate);
        utterance.pitch = 1;
        utterance.volume = 1;
        await new Promise<void>((resolve, reject) => {
          // Settled a task later: the desktop web view's engine never ends an utterance that was
          // started in the same task as the previous one's `end`.
          utterance.onend = () => setTimeout(resolve, 0);
          utterance.onerror = (event) => reject({ error: event.error });
          synthesis.speak(utterance);
        });
      } catch (failure) {
        throw toReaderSpeechError(failure);
      }
    },
    async stop() {
      try {
        usable().synthesis.cancel();
      } catch (failure) {
        throw toReaderSpeechError(failure);
      }
    },
  };
}
