// Whole seconds since a wait began, counted every second; from 0 again when the wait restarts.
import { useEffect, useState } from 'react';

export function useWaitingSeconds(waiting: boolean, restartKey: string | undefined): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    setSeconds(0);
    if (!waiting) return undefined;
    const began = Date.now();
    const timer = setInterval(() => setSeconds(Math.max(0, Math.floor((Date.now() - began) / 1_000))), 1_000);
    return () => clearInterval(timer);
  }, [waiting, restartKey]);
  return seconds;
}
