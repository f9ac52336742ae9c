/**
 * Serial chains of writes by key: a write of a key starts once every earlier write of that key
 * has settled, successfully or not. Writes of different keys do not wait for each other.
 */

interface Waiter {
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

interface Job {
  work: () => Promise<unknown>;
  waiters: Waiter[];
  replaceable: boolean;
}

export class KeyedWriteQueue {
  private readonly queues = new Map<string, Job[]>();

  /** Runs `work` in its turn in the key's chain; the caller receives its own outcome. */
  run<T>(key: string, work: () => Promise<T>): Promise<T> {
    return this.enqueue(key, work, false);
  }

  /**
   * Runs `work` in its turn, but a newer call of this kind replaces it while it still waits:
   * then only the newest waiting work runs, and every replaced caller receives its outcome.
   */
  runLatest<T>(key: string, work: () => Promise<T>): Promise<T> {
    return this.enqueue(key, work, true);
  }

  clear(): void {
    this.queues.clear();
  }

  private enqueue<T>(key: string, work: () => Promise<T>, replaceable: boolean): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const waiter: Waiter = { resolve: resolve as (value: unknown) => void, reject };
      const queue = this.queues.get(key);
      if (!queue) {
        const fresh: Job[] = [{ work, waiters: [waiter], replaceable }];
        this.queues.set(key, fresh);
        void this.drain(key, fresh);
        return;
      }
      const waiting = queue.length > 0 ? queue[queue.length - 1] : undefined;
      if (replaceable && waiting?.replaceable) {
        waiting.work = work;
        waiting.waiters.push(waiter);
      } else {
        queue.push({ work, waiters: [waiter], replaceable });
      }
    });
  }

  private async drain(key: string, queue: Job[]): Promise<void> {
    for (let job = queue.shift(); job; job = queue.shift()) {
      try {
        const value = await job.work();
        for (const waiter of job.waiters) waiter.resolve(value);
      } catch (error) {
        for (const waiter of job.waiters) waiter.reject(error);
      }
    }
    if (this.queues.get(key) === queue) this.queues.delete(key);
  }
}
