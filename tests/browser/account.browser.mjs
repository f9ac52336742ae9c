import assert from 'node:assert/strict';
import { afterPageTime, stopPageClock, test, waitInPage } from './harness.mjs';
import { standInEmail, standInPassword, withStandIn } from './standIns.mjs';

const origin = (url) => new URL(url('/')).origin;
const status = (page) => page.locator('.auth-status-toast').textContent();
const events = (page) => page.evaluate(() => window.pageEvents);

async function openPanel(page, url, server, extra = '') {
  await page.goto(url(`/account.html?open&auth=${encodeURIComponent(server)}${extra}`));
  await page.waitForSelector('.auth-dialog');
}

async function signInThroughForm(page, password) {
  await page.click('text=改用密碼登入');
  await page.fill('input[type="email"]', standInEmail);
  await page.fill('input[type="password"]', password);
  await page.click('.email-submit-btn');
}

test('a wrong password says so; the right one signs in and closes 800 ms later', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server }) => {
    await openPanel(page, url, server);
    assert.equal(await page.locator('.auth-title-group h2').textContent(), '登入 Quillmere');
    await signInThroughForm(page, 'wrong');
    await waitInPage(page, () => document.querySelector('.auth-status-toast')?.textContent === '帳號或密碼不正確', undefined, 'no refusal');
    await page.fill('input[type="password"]', standInPassword);
    // The 800 ms count on the page's clock, stopped from the sign-in on.
    await stopPageClock(page);
    await page.click('.email-submit-btn');
    await waitInPage(page, () => document.querySelector('.auth-status-toast')?.textContent === '已登入，可以繼續閱讀。', undefined, 'not signed in');
    const userId = await page.evaluate(() => window.accountPage.userId());
    assert.deepEqual(await events(page), [`session:${userId}`]);
    await afterPageTime(page, 799);
    assert.equal(await page.locator('.auth-dialog').count(), 1, 'closed before 800 ms');
    await page.clock.runFor(1);
    await page.waitForSelector('.auth-dialog', { state: 'detached' });
    assert.deepEqual(await events(page), [`session:${userId}`, 'close']);
  });
});

test('the e-mail link goes out trimmed and lower-cased', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server, standIn }) => {
    await openPanel(page, url, server);
    await page.fill('input[type="email"]', '  Reader@Quillmere.TEST ');
    await page.click('.email-submit-btn');
    await waitInPage(page, () => document.querySelector('.auth-status-toast')?.textContent === '登入連結已寄出，請到信箱開啟。', undefined, 'link not sent');
    const otp = standIn.log.find((entry) => entry.endpoint === 'otp');
    assert.equal(otp.body.email, 'reader@quillmere.test');
  });
});

test('a user without name or e-mail, signed in by e-mail, and signing out', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server }) => {
    await openPanel(page, url, server, '&user=blank');
    await page.evaluate(() => window.accountPage.open());
    await page.waitForSelector('.auth-profile-view');
    assert.equal(await page.locator('.auth-user-name strong').textContent(), 'Quillmere 使用者');
    assert.equal(await page.locator('.auth-provider-badge').textContent(), 'EMAIL 登入');
    assert.equal(await page.locator('.auth-user-email').textContent(), '無電子郵件');
    assert.equal(await page.locator('.auth-title-group h2').textContent(), '帳號');
    // The panel closes 800 ms after the sign-out by the page's clock, stopped so that the farewell
    // is read before it goes however busy the machine is.
    await stopPageClock(page);
    await page.click('text=登出帳號');
    assert.equal(await status(page), '已成功登出。');
    await page.clock.runFor(800);
    await page.waitForSelector('.auth-dialog', { state: 'detached' });
    assert.deepEqual(await events(page), ['session:none', 'close']);
  });
});

for (const [outcome, shown] of [
  ['social_sign_in_cancelled', null],
  ['sheet_failed', 'Google 登入失敗，請稍後再試。'],
]) {
  test(`Google in the desktop shell: ${outcome}`, async ({ page, url }) => {
    await page.addInitScript((rejection) => {
      Object.defineProperty(navigator, 'userAgent', { get: () => 'Mozilla/5.0 (X11; Linux x86_64) QuillmereDesktop/1.1.2' });
      window.nativeShellBridge = { invoke: async (name) => Promise.reject(name === 'mac_social_auth' ? rejection : 'unknown') };
    }, outcome);
    await withStandIn('auth', origin(url), async ({ url: server }) => {
      await openPanel(page, url, server);
      assert.equal(await page.locator('.social-sign-in-button').count(), 1);
      await page.click('.social-sign-in-button--google');
      await waitInPage(page, () => !document.querySelector('.social-sign-in-button--google').disabled, undefined, 'still busy');
      assert.equal(await page.locator('.auth-status-toast').count(), shown ? 1 : 0);
      if (shown) assert.equal(await status(page), shown);
      assert.equal(await page.locator('.auth-divider').textContent(), '或使用電子郵件');
    });
  });
}

test('Escape and the backdrop close the panel; clicks inside do not', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server }) => {
    await openPanel(page, url, server);
    await page.click('.auth-header h2');
    await page.click('input[type="email"]');
    assert.deepEqual(await events(page), []);
    await page.keyboard.press('Escape');
    await page.waitForSelector('.auth-dialog', { state: 'detached' });
    await page.evaluate(() => window.accountPage.open());
    await page.waitForSelector('.auth-dialog');
    await page.mouse.click(5, 5);
    await page.waitForSelector('.auth-dialog', { state: 'detached' });
    assert.deepEqual(await events(page), ['close', 'close']);
  });
});

test('while a sign-in runs only the mode switch is enabled', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server, standIn }) => {
    await openPanel(page, url, server);
    const hold = standIn.hold('token');
    await signInThroughForm(page, standInPassword);
    await hold.reached;
    const enabled = await page.$$eval('.auth-dialog button', (buttons) => buttons.filter((b) => !b.disabled).map((b) => b.textContent));
    assert.deepEqual(enabled, ['', '改用登入連結']);
    hold.release();
    await waitInPage(page, () => document.querySelector('.auth-status-toast')?.textContent === '已登入，可以繼續閱讀。', undefined, 'not signed in');
  });
});

/** Signs in, opens the memoised store and lays out the databases a deletion must sort. */
async function accountWithDatabases(page, url, server) {
  await page.goto(url(`/account.html?auth=${encodeURIComponent(server)}`));
  await page.waitForFunction(() => window.accountPage);
  const laidOut = await page.evaluate(async ({ email, password }) => {
    const p = window.accountPage;
    await p.createDatabase('reader-store', 'someone-else');
    const userId = await p.signIn(email, password);
    const storeName = await p.openStore();
    for (const name of [...p.localSourcesNames(userId), ...p.localSourcesNames('anonymous'), ...p.localSourcesNames('someone-else')]) await p.createDatabase(name);
    await p.createDatabase('reader-store:anonymous');
    await p.createDatabase('reader-store:someone-else');
    localStorage.setItem('quillmere_user_settings', '{"theme":"night"}');
    localStorage.setItem(`quillmere-reading-position:${userId}:abc`, '{"pageIndex":3}');
    p.open();
    return { userId, storeName, before: await p.databases(), kept: [...p.localSourcesNames('anonymous'), ...p.localSourcesNames('someone-else')] };
  }, { email: standInEmail, password: standInPassword });
  await page.waitForSelector('.delete-account-btn');
  return laidOut;
}

test('deletion with the store connection open removes the account’s databases and keys only', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server, standIn }) => {
    const { userId, storeName, kept } = await accountWithDatabases(page, url, server);
    assert.equal(storeName, `reader-store:${userId}`);
    // The outcome shows for 1.2 s of the page's clock, stopped until it has been read.
    await stopPageClock(page);
    await page.click('.delete-account-btn');
    await page.click('text=確認永久刪除');
    await waitInPage(page, () => document.querySelector('.auth-status-toast')?.textContent === '帳號刪除完成。', undefined, 'not deleted');
    const after = await page.evaluate(() => window.accountPage.databases());
    assert.deepEqual(after, ['reader-store', 'reader-store:anonymous', 'reader-store:someone-else', ...kept].sort());
    const keys = await page.evaluate(() => Object.keys(localStorage));
    assert.deepEqual(keys, [`quillmere-reading-position:${userId}:abc`]);
    assert.equal(standIn.findUser(standInEmail), undefined);
    await page.clock.runFor(1_200);
    await page.waitForSelector('.auth-dialog', { state: 'detached' });
    assert.deepEqual(await events(page), ['session:none', 'close']);
  });
});

test('a refused deletion removes nothing and leaves the reader signed in', async ({ page, url }) => {
  await withStandIn('auth', origin(url), async ({ url: server, standIn }) => {
    const { userId, before } = await accountWithDatabases(page, url, server);
    standIn.fail('delete-account', { kind: 'status', status: 500 });
    await page.click('.delete-account-btn');
    await page.click('text=確認永久刪除');
    await waitInPage(page, () => document.querySelector('.auth-status-toast')?.textContent === '帳號刪除過程發生錯誤，請稍後再試。', undefined, 'no refusal');
    assert.deepEqual(await page.evaluate(() => window.accountPage.databases()), before);
    assert.equal(await page.evaluate(() => window.accountPage.userId()), userId);
    assert.equal(await page.evaluate(() => localStorage.getItem('quillmere_user_settings')), '{"theme":"night"}');
    assert.equal(await page.locator('.auth-delete-confirm-box').count(), 1);
  });
});
