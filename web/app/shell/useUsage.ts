// The page allowance as the shell shows it: asked when the account changes, when every page of the
// chapter window is done, and taken from the chapter run when it reports the allowance exhausted,
// which the reader is told once per chapter window.
import { useEffect, useRef, useState } from 'react';
import type { PageUsage } from '../../api';
import { createAgentClient } from '../../api';
import type { ChapterNotes } from '../../translation';

export const allowanceExhaustedMessage = '本月可翻譯的頁數已用完，下個月會重新計算。';

async function askUsage(): Promise<PageUsage | null> {
  try {
    return await (await createAgentClient()).pageQuota();
  } catch {
    return null;
  }
}

export function useUsage(userId: string | null, notes: ChapterNotes): { usage: PageUsage | null; notice: string | undefined } {
  const [usage, setUsage] = useState<PageUsage | null>(null);
  const [notice, setNotice] = useState<string | undefined>();
  const windowKey = notes.target?.key;
  const windowDone = notes.total > 0 && notes.done === notes.total;
  const told = useRef<string | undefined>(undefined);

  useEffect(() => {
    let live = true;
    if (userId === null) {
      setUsage(null);
      return undefined;
    }
    void askUsage().then((answer) => live && setUsage(answer));
    return () => {
      live = false;
    };
  }, [userId, windowDone && windowKey]);

  const exhausted = notes.exhausted;
  useEffect(() => {
    if (!exhausted || !windowKey || told.current === windowKey) return;
    told.current = windowKey;
    setNotice(allowanceExhaustedMessage);
    if (exhausted.usage) setUsage(exhausted.usage);
    else void askUsage().then(setUsage);
  }, [exhausted, windowKey]);

  useEffect(() => {
    if (told.current !== windowKey) setNotice(undefined);
  }, [windowKey]);

  return { usage, notice };
}
