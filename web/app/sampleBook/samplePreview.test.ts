import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildConfig } from '../../buildConfig';
import {
  DEVELOPMENT_ORIGIN,
  listenForSamplePreview,
  parseSamplePreviewUrl,
  WEB_PUBLIC_ORIGIN,
  type AppUrlEvents,
} from './samplePreview';

const pub = WEB_PUBLIC_ORIGIN;

describe('parseSamplePreviewUrl', () => {
  it.each<[string, string, string, 'native' | 'web' | undefined]>([
    ['the native link', 'quillmere://preview/sample', pub, 'native'],
    ['the native link with more', 'quillmere://preview/sample?x=1', pub, undefined],
    ['the public address', `${pub}/?preview=sample`, pub, 'web'],
    ['the public address without the slash', `${pub}?preview=sample`, pub, 'web'],
    ['a second parameter', `${pub}/?preview=sample&x=1`, pub, undefined],
    ['the parameter twice', `${pub}/?preview=sample&preview=sample`, pub, undefined],
    ['another value', `${pub}/?preview=other`, pub, undefined],
    ['another path', `${pub}/read?preview=sample`, pub, undefined],
    ['a fragment', `${pub}/?preview=sample#top`, pub, undefined],
    ['an empty fragment', `${pub}/?preview=sample#`, pub, undefined],
    ['user information', pub.replace('://', '://me:pw@') + '/?preview=sample', pub, undefined],
    ['a user name only', pub.replace('://', '://me@') + '/?preview=sample', pub, undefined],
    ['an explicit port', `${pub}:8443/?preview=sample`, pub, undefined],
    ['an explicit default port', `${pub}:443/?preview=sample`, pub, undefined],
    ['an empty explicit port', `${pub}:/?preview=sample`, pub, undefined],
    ['another host', 'https://evil.example/?preview=sample', pub, undefined],
    ['plain http on the public host', pub.replace('https:', 'http:') + '/?preview=sample', pub, undefined],
    ['another scheme', pub.replace('https:', 'ftp:') + '/?preview=sample', pub, undefined],
    ['not an address', 'preview=sample', pub, undefined],
    ['the development origin from the development page', `${DEVELOPMENT_ORIGIN}/?preview=sample`, DEVELOPMENT_ORIGIN, 'web'],
    ['the development origin from the public page', `${DEVELOPMENT_ORIGIN}/?preview=sample`, pub, undefined],
    ['another loopback port from the development page', 'http://127.0.0.1:5179/?preview=sample', DEVELOPMENT_ORIGIN, undefined],
  ])('%s', (_name, address, origin, expected) => {
    expect(parseSamplePreviewUrl(address, origin)?.source).toBe(expected);
  });

  it('takes the public origin from the build configuration', () => {
    expect(pub).toBe(new URL(buildConfig.webPublicOrigin).origin);
    expect(pub).toMatch(/^https:\/\/[^:/]+$/);
  });

  it('carries the full address of a web link', () => {
    expect(parseSamplePreviewUrl(`${pub}/?preview=sample`, pub)).toEqual({
      kind: 'sample',
      source: 'web',
      url: `${pub}/?preview=sample`,
    });
  });
});

describe('listenForSamplePreview', () => {
  afterEach(() => vi.restoreAllMocks());

  function platform(launch: string | undefined) {
    let emit: (address: string) => void = () => {};
    let releaseLaunch: (value: string | undefined) => void = () => {};
    const unsubscribe = vi.fn();
    const appUrls: AppUrlEvents = {
      subscribe: (listener) => {
        emit = listener;
        return unsubscribe;
      },
      launchUrl: () => new Promise((resolve) => (releaseLaunch = resolve)),
    };
    return { appUrls, emit: (a: string) => emit(a), launch: () => releaseLaunch(launch), unsubscribe };
  }

  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
  const sample = 'quillmere://preview/sample';

  it('does nothing without a phone platform', () => {
    const receive = vi.fn();
    listenForSamplePreview(pub, receive)();
    expect(receive).not.toHaveBeenCalled();
  });

  it('does not hand over a launch address that already arrived as an event', async () => {
    const p = platform(sample);
    const receive = vi.fn();
    listenForSamplePreview(pub, receive, p.appUrls);
    await flush();
    p.emit(sample);
    p.launch();
    await flush();
    expect(receive).toHaveBeenCalledTimes(1);
  });

  it('drops the echo of a handled launch address within a second, once', async () => {
    let clock = 0;
    const p = platform(sample);
    const receive = vi.fn();
    const stop = listenForSamplePreview(pub, receive, p.appUrls, () => clock);
    await flush();
    p.launch();
    await flush();
    clock = 500;
    p.emit(sample);
    p.emit(sample);
    clock = 5000;
    p.emit(sample);
    p.emit('https://elsewhere.example/');
    expect(receive).toHaveBeenCalledTimes(3);
    stop();
    expect(p.unsubscribe).toHaveBeenCalled();
    p.emit(sample);
    expect(receive).toHaveBeenCalledTimes(3);
  });

  it('warns when the platform refuses to subscribe', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const appUrls: AppUrlEvents = {
      subscribe: () => Promise.reject(new Error('no plugin')),
      launchUrl: async () => undefined,
    };
    listenForSamplePreview(pub, vi.fn(), appUrls);
    await flush();
    expect(warn).toHaveBeenCalledWith('Failed to listen for opened addresses', expect.any(Error));
  });
});
