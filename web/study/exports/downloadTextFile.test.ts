// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { downloadTextFile, ExportSaveError, saveExportFile, type DownloadEnvironment } from './downloadTextFile';

function shell(answer: () => Promise<unknown>) {
  const invoke = vi.fn((_name: string, _args: unknown) => answer());
  return { environment: { nativeShellBridge: { invoke } } as DownloadEnvironment, invoke };
}

describe('downloadTextFile in the desktop shell', () => {
  it.each([
    ['saved', { saved: true }, 'download'],
    ['cancelled', { saved: false }, 'cancelled'],
  ])('%s panel', async (_name, value, outcome) => {
    const { environment, invoke } = shell(async () => value);
    await expect(downloadTextFile('a\uD835b', 'n.md', 'text/markdown', environment)).resolves.toBe(outcome);
    expect(invoke).toHaveBeenCalledWith('mac_native_request', {
      operation: 'saveFile',
      args: { data: 'a\uFFFDb', filename: 'n.md' },
    });
  });

  it('fails with the channel error record keeping its code', async () => {
    const { environment } = shell(() =>
      Promise.reject({ message: 'Invalid export file.', code: 'export_failed', userCancelled: false }),
    );
    const failure = downloadTextFile('x', 'a/b.md', 'text/markdown', environment);
    await expect(failure).rejects.toBeInstanceOf(ExportSaveError);
    await expect(failure).rejects.toMatchObject({ code: 'export_failed', message: 'Invalid export file.' });
  });

  it('fails on an answer without an outcome', async () => {
    const { environment } = shell(async () => ({}));
    await expect(downloadTextFile('x', 'a.md', 't', environment)).rejects.toMatchObject({ code: 'invalid_response' });
  });
});

describe('downloadTextFile in a browser', () => {
  it('clicks a download link and revokes its address 1,000 ms later', async () => {
    const timers: Array<[() => void, number]> = [];
    const createObjectURL = vi.fn((_blob: Blob) => 'blob:x');
    const revokeObjectURL = vi.fn();
    let clicked: { href: string; download: string } | undefined;
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked = { href: this.getAttribute('href')!, download: this.download };
    });
    const outcome = await downloadTextFile('文字', 'deck.txt', 'text/plain', {
      document,
      URL: { createObjectURL, revokeObjectURL },
      setTimeout: (run, ms) => timers.push([run, ms]),
    });
    click.mockRestore();
    expect(outcome).toBe('download');
    expect(clicked).toEqual({ href: 'blob:x', download: 'deck.txt' });
    expect(document.querySelector('a')).toBeNull();
    const blob = createObjectURL.mock.calls[0][0];
    expect(blob.type).toBe('text/plain');
    expect(blob.size).toBe(6);
    expect(timers.map(([, ms]) => ms)).toEqual([1_000]);
    expect(revokeObjectURL).not.toHaveBeenCalled();
    timers[0][0]();
    expect(revokeObjectURL).toHaveBeenCalledWith('blob:x');
  });
});

describe('saveExportFile', () => {
  it.each(['my notes.json', 'notes.txt', '../x.json', '學習.json'])('refuses %s', async (name) => {
    const { environment, invoke } = shell(async () => ({ saved: true }));
    await expect(saveExportFile('{}', name, environment)).rejects.toThrow('Invalid export filename');
    expect(invoke).not.toHaveBeenCalled();
  });

  it('saves a plain JSON name', async () => {
    const { environment } = shell(async () => ({ saved: true }));
    await expect(saveExportFile('{}', 'quillmere-learning-2026-01-01.json', environment)).resolves.toBe('download');
  });
});
