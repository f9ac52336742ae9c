// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { buttonLabelled, useTestRoot } from '../../app/testing/renderedDialog';
import type { AuthUser } from '../session/authRecords';
import type { AccountPanelServices } from './accountPanel';
import { AuthOverlayView } from './AuthOverlayView';

const { render } = useTestRoot();

const user: AuthUser = { userId: 'u1', email: 'ada@example.com', displayName: 'ada Reader', provider: 'google', createdAt: '2026-01-01T00:00:00Z' };

function services(current: AuthUser | null, offered = false): AccountPanelServices {
  return {
    getCurrentUser: async () => current,
    googleSignInOffered: () => offered,
    appleSignInOffered: () => offered,
    signInWithGoogle: async () => null,
    signInWithApple: async () => null,
    signInWithEmail: async () => null,
    signInWithPassword: vi.fn(),
    clearStoredSession: async () => undefined,
    deleteAccount: async () => undefined,
  };
}

async function show(current: AuthUser | null, offered = false) {
  render(<AuthOverlayView isOpen onClose={() => undefined} account={services(current, offered)} />);
  await act(async () => undefined);
}

const text = (selector: string) => document.querySelector(selector)?.textContent;

describe('AuthOverlayView', () => {
  it('signed out: the link form, the password form and the social buttons', async () => {
    await show(null, true);
    expect(document.querySelector('.auth-overlay')?.getAttribute('aria-label')).toBe('會員與帳號管理');
    expect(text('.auth-title-group h2')).toBe('登入 Quillmere');
    expect(document.querySelector('.icon-button')?.getAttribute('aria-label')).toBe('關閉視窗');
    expect([...document.querySelectorAll('.social-sign-in-button')].map((b) => b.textContent)).toEqual(['使用 Apple 登入', '使用 Google 帳號登入']);
    expect(document.querySelector('input[type="email"]')?.getAttribute('placeholder')).toMatch(/^請輸入您的 Email \(如 .+@.+\)$/);
    expect(text('.email-submit-btn')).toBe('以電子郵件登入 / 註冊');
    act(() => buttonLabelled('改用密碼登入').click());
    expect(document.querySelector('input[type="password"]')?.getAttribute('placeholder')).toBe('密碼');
    expect(text('.email-submit-btn')).toBe('登入');
    expect(text('.auth-password-toggle')).toBe('改用登入連結');
  });

  it('no social button and no divider where none is offered', async () => {
    await show(null, false);
    expect(document.querySelector('.social-sign-in-buttons')).toBeNull();
    expect(document.querySelector('.auth-divider')).toBeNull();
  });

  it('signed in: the card, the actions and the deletion confirmation', async () => {
    await show(user);
    expect(text('.auth-title-group h2')).toBe('帳號');
    expect(text('.auth-avatar-circle')).toBe('A');
    expect(text('.auth-user-name')).toBe('ada ReaderGOOGLE 登入');
    expect(text('.auth-user-email')).toBe('ada@example.com');
    expect(text('.auth-actions-group')).toBe(' 登出帳號 永久刪除帳號與個人資料 (Delete Account)');
    act(() => (document.querySelector('.delete-account-btn') as HTMLButtonElement).click());
    expect(text('.confirm-icon-title')).toBe('確定要永久刪除此帳號嗎？');
    expect(document.querySelector('.confirm-desc')?.innerHTML).toBe('此操作將<strong>刪除</strong>帳號與相關資料。這個動作無法復原。');
    expect(document.querySelector('.delete-account-btn')).toBeNull();
    act(() => buttonLabelled('取消').click());
    expect(document.querySelector('.auth-delete-confirm-box')).toBeNull();
  });
});
