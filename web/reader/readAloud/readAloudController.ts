// The read-aloud state machine: play, pause, resume, stop and rate changes over a speech driver.
// Every command takes a new generation; work of an older generation ends without a trace.
import { noParagraphMessage, ReaderSpeechError, toReaderSpeechError } from './speechErrors';
import { createSpeechDriver, type SpeechDriver } from './speechDriver';
import { prepareReadAloudParagraphs, type PreparedParagraph, type ReadAloudParagraph } from './speechChunks';
import { pickLocalVoice } from './voices';

export const readAloudRates = [0.75, 1, 1.25, 1.5] as const;

export type ReadAloudStatus = 'idle' | 'preparing' | 'speaking' | 'paused' | 'error';

export interface ReadAloudState {
  status: ReadAloudStatus;
  currentParagraphId: string | null;
  currentChunkIndex: number | null;
  totalChunks: number;
  rate: number;
  error: ReaderSpeechError | null;
}

export type ReadAloudListener = (state: ReadAloudState) => void;

export interface ReadAloudControllerOptions {
  paragraphs: readonly ReadAloudParagraph[];
  language: string;
  driver?: SpeechDriver;
  maxChars?: number;
}

export interface ReadAloudController {
  readonly driverKind: SpeechDriver['kind'];
  readonly paragraphs: readonly PreparedParagraph[];
  getState(): ReadAloudState;
  subscribe(listener: ReadAloudListener): () => void;
  play(paragraphId?: string): Promise<void>;
  pause(): Promise<void>;
  resume(): Promise<void>;
  stop(): Promise<void>;
  setRate(rate: number): Promise<void>;
  /** Takes a new list of paragraphs without touching the speech under way. */
  replaceParagraphs(paragraphs: readonly ReadAloudParagraph[]): void;
  close(): Promise<void>;
}

const initialState: ReadAloudState = {
  status: 'idle',
  currentParagraphId: null,
  currentChunkIndex: null,
  totalChunks: 0,
  rate: 1,
  error: null,
};

function isReading(status: ReadAloudStatus): boolean {
  return status === 'speaking' || status === 'preparing';
}

export function createReadAloudController({
  paragraphs,
  language,
  driver = createSpeechDriver(),
  maxChars,
}: ReadAloudControllerOptions): ReadAloudController {
  let prepared = prepareReadAloudParagraphs(paragraphs, maxChars);
  let state = initialState;
  let generation = 0;
  let closed = false;
  const listeners = new Set<ReadAloudListener>();
  let stops: Promise<unknown> = Promise.resolve();

  const update = (changes: Partial<ReadAloudState>) => {
    if (closed) return;
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener({ ...state });
  };

  /** Driver stops run one after another; a failed stop does not hold up the next. */
  const stopDriver = (): Promise<void> => {
    const run = stops.then(() => driver.stop());
    stops = run.catch(() => undefined);
    return run;
  };

  /** Stops the driver for generation `mine`, showing a failure only while that generation is current. */
  const stopFor = async (mine: number) => {
    try {
      await stopDriver();
    } catch (failure) {
      if (mine === generation) update({ status: 'error', error: toReaderSpeechError(failure) });
    }
  };

  const find = (id: string | null | undefined) => (id == null ? undefined : prepared.find((paragraph) => paragraph.id === id));

  const play = async (paragraphId?: string) => {
    if (closed) return;
    const paragraph = find(paragraphId) ?? find(state.currentParagraphId) ?? prepared[0];
    if (!paragraph) {
      update({
        status: 'error',
        currentParagraphId: null,
        currentChunkIndex: null,
        totalChunks: 0,
        error: new ReaderSpeechError('failed', noParagraphMessage),
      });
      return;
    }
    generation += 1;
    const mine = generation;
    update({
      status: 'preparing',
      currentParagraphId: paragraph.id,
      currentChunkIndex: 0,
      totalChunks: paragraph.chunks.length,
      error: null,
    });
    try {
      await stopDriver();
      if (mine !== generation) return;
      const voice = pickLocalVoice(await driver.getSupportedVoices(), language);
      for (const [index, text] of paragraph.chunks.entries()) {
        if (mine !== generation) return;
        update({ status: 'speaking', currentChunkIndex: index });
        await driver.speak({ text, language, rate: state.rate, voice });
      }
      if (mine === generation) update({ status: 'idle', currentChunkIndex: null });
    } catch (failure) {
      if (mine === generation) update({ status: 'error', error: toReaderSpeechError(failure) });
    }
  };

  return {
    driverKind: driver.kind,
    get paragraphs() {
      return prepared;
    },
    getState: () => ({ ...state }),
    subscribe(listener) {
      if (closed) return () => undefined;
      listeners.add(listener);
      listener({ ...state });
      return () => {
        listeners.delete(listener);
      };
    },
    play,
    async pause() {
      if (closed || !isReading(state.status)) return;
      generation += 1;
      update({ status: 'paused', currentChunkIndex: 0 });
      await stopFor(generation);
    },
    async resume() {
      if (closed || state.status !== 'paused' || state.currentParagraphId === null) return;
      await play(state.currentParagraphId);
    },
    async stop() {
      if (closed) return;
      generation += 1;
      update({ status: 'idle', currentParagraphId: null, currentChunkIndex: null, totalChunks: 0, error: null });
      await stopFor(generation);
    },
    async setRate(rate) {
      if (!(readAloudRates as readonly number[]).includes(rate)) throw new RangeError(`Unsupported reader speech rate: ${rate}`);
      if (closed) return;
      const replay = isReading(state.status) && state.currentParagraphId !== null;
      update({ rate, error: null, ...(state.status === 'error' ? { status: 'idle' as const } : {}) });
      if (replay) await play(state.currentParagraphId!);
    },
    replaceParagraphs(next) {
      prepared = prepareReadAloudParagraphs(next, maxChars);
    },
    async close() {
      if (closed) return;
      generation += 1;
      closed = true;
      listeners.clear();
      await stopDriver().catch(() => undefined);
    },
  };
}

