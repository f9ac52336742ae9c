// The desktop shell: whether the page runs in it (or in the Mac one), its command object (which the
// study exports save files through), and the native sign-in command `mac_social_auth`.
import { desktopUserAgentToken as configuredToken } from '../../../config/quillmere.json';
import { AccountError, SocialSignInCancelledError } from '../accountErrors';
import { isRecord } from '../../store';

export interface NativeShellBridge {
  invoke(name: string, args: unknown): Promise<unknown>;
}

/** The window and navigator the checks read; the page's own by default. */
export interface ShellEnvironment {
  nativeShellBridge?: unknown;
  navigator?: { userAgent?: string };
}

/**
 * The token our desktop shell adds to its web view's user agent ("QuillmereDesktop/<version>").
 * This platform's shell stands in for the Mac shell, so the token counts as a Mac user agent.
 */
export const desktopUserAgentToken: string = configuredToken;

const macUserAgent = /Macintosh|Mac OS X/;
const desktopToken = new RegExp(`(?:^|[\\s(;])${desktopUserAgentToken.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}/`);

/** The shell's command object, when the page runs in a desktop shell. */
export function desktopShellBridge(environment: ShellEnvironment = globalThis as ShellEnvironment): NativeShellBridge | undefined {
  const bridge = environment.nativeShellBridge as Partial<NativeShellBridge> | undefined;
  return bridge && typeof bridge.invoke === 'function' ? (bridge as NativeShellBridge) : undefined;
}

/** The page runs in a desktop shell (the shell's command object is present). */
export function isDesktopShell(environment: ShellEnvironment = globalThis as ShellEnvironment): boolean {
  return desktopShellBridge(environment) !== undefined;
}

/** The page runs in the Mac desktop shell: the command object and a Mac (or our desktop shell's) user agent. */
export function isMacDesktopShell(environment: ShellEnvironment = globalThis as ShellEnvironment): boolean {
  const userAgent = environment.navigator?.userAgent ?? '';
  return isDesktopShell(environment) && (macUserAgent.test(userAgent) || desktopToken.test(userAgent));
}

/**
 * Calls the native sign-in command with {args: request}. Outside the Mac desktop shell it calls
 * nothing. The native code of a failure is not shown; only a cancellation is told apart.
 */
export async function invokeMacSocialAuth(
  request: Record<string, unknown>,
  environment: ShellEnvironment = globalThis as ShellEnvironment,
): Promise<Record<string, unknown>> {
  const bridge = desktopShellBridge(environment);
  if (!bridge || !isMacDesktopShell(environment)) throw new AccountError('mac-sign-in-unavailable');
  let value: unknown;
  try {
    value = await bridge.invoke('mac_social_auth', { args: request });
  } catch (rejection) {
    if (rejection === 'social_sign_in_cancelled') throw new SocialSignInCancelledError();
    throw new AccountError('native-sign-in-failed');
  }
  return isRecord(value) ? value : {};
}
