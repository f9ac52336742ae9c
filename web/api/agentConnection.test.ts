import { describe, expect, it } from 'vitest';
import {
  currentAgentConnection,
  currentAgentFetcher,
  LOOPBACK_ONLY_MESSAGE,
  resolveAgentConnection,
  type AgentConnectionInputs,
} from './agentConnection';
import { isLoopbackDevelopmentAddress } from './loopbackEndpoint';
import { buildConfig } from '../buildConfig';

describe('resolveAgentConnection', () => {
  it.each<[string, AgentConnectionInputs, { baseURL: string; requireAccessToken: boolean }]>([
    ['web default', { platform: 'web', localDevelopment: true }, { baseURL: 'http://127.0.0.1:7324', requireAccessToken: false }],
    ['android default', { platform: 'android', localDevelopment: true }, { baseURL: 'http://10.0.2.2:7324', requireAccessToken: false }],
    [
      'localhost named',
      { platform: 'ios', configuredBaseURL: ' http://localhost:9000 ', localDevelopment: true },
      { baseURL: 'http://localhost:9000', requireAccessToken: false },
    ],
    [
      'hosted taken as it is',
      { platform: 'web', configuredBaseURL: '  https://agent.example.test/api/ ', localDevelopment: false },
      { baseURL: 'https://agent.example.test/api/', requireAccessToken: true },
    ],
    [
      'any address when not local',
      { platform: 'web', configuredBaseURL: 'http://10.1.2.3:7324', localDevelopment: false },
      { baseURL: 'http://10.1.2.3:7324', requireAccessToken: true },
    ],
  ])('%s', (_, inputs, expected) => {
    expect(resolveAgentConnection(inputs)).toEqual(expected);
  });

  it.each<[string, AgentConnectionInputs]>([
    ['https on loopback', { platform: 'web', configuredBaseURL: 'https://127.0.0.1:7324', localDevelopment: true }],
    ['another host', { platform: 'web', configuredBaseURL: 'http://agent.example.test', localDevelopment: true }],
    ['the emulator alias on web', { platform: 'web', configuredBaseURL: 'http://10.0.2.2:7324', localDevelopment: true }],
  ])('refuses %s in local development', (_, inputs) => {
    expect(() => resolveAgentConnection(inputs)).toThrow(LOOPBACK_ONLY_MESSAGE);
  });

  it('passes on the parser failure of an address that does not parse', () => {
    expect(() => resolveAgentConnection({ platform: 'web', configuredBaseURL: 'not an address', localDevelopment: true })).toThrow(
      TypeError,
    );
  });
});

describe('the running program', () => {
  it('talks to the hosted service with the token required, through the page fetch', () => {
    expect(currentAgentConnection()).toEqual({ baseURL: buildConfig.translationServiceUrl, requireAccessToken: true });
    expect(buildConfig.translationServiceUrl).toMatch(/^https:\/\//);
    expect(currentAgentFetcher()).toBeUndefined();
  });
});

describe('isLoopbackDevelopmentAddress', () => {
  it.each([
    ['http://127.0.0.1:7324', true],
    ['http://localhost:7324/', true],
    ['http://[::1]:7324', true],
    ['https://127.0.0.1:7324', false],
    ['http://agent.example.test', false],
    ['https://agent.quillmere.app', false],
    ['nonsense', false],
  ])('%s', (address, expected) => {
    expect(isLoopbackDevelopmentAddress(address)).toBe(expected);
  });
});
