import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import '../../tools/stand-in/typescript-hooks.mjs';
import { test, waitForPageAnswer, waitInPage } from './harness.mjs';
import { scaledLimitMs } from '../../tools/testTimeScale.ts';

const { createTranslationStandIn, faults } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

async function openPage(page, url) {
  await page.goto(url('/workspace.html'));
  await waitInPage(page, () => window.pageEvents?.includes('ready'), undefined, 'the workspace page did not get ready', 15_000);
}

const statusOf = (page) => page.locator('.local-readable-navigation [role="status"]');

async function openStored(page, title) {
  await page.getByRole('button', { name: new RegExp(`^${title} (文章|EPUB|字幕) · `) }).click();
  await page.locator('article.local-readable-document').waitFor();
}

/** Where the block sits in the scrolling area: its centre against the area's centre, in pixels. */
function centreOffset(page, index) {
  return page.evaluate(blockCentreOffset, index);
}

function blockCentreOffset(position) {
  const area = document.querySelector('article.local-readable-document');
  const blocks = [...area.querySelectorAll('.local-readable-block')];
  const block = blocks.find((element) => element.querySelector('p')?.textContent?.includes(`paragraph ${position + 1}:`));
  if (!block) return null;
  const a = area.getBoundingClientRect();
  const b = block.getBoundingClientRect();
  return Math.abs(b.top + b.height / 2 - (a.top + a.height / 2));
}

/** Waits until block `index` has come within 40 px of the centre, or the wait's limit ran out; the assertion after it decides. */
const scrolledNear = (page, index) =>
  page
    .waitForFunction(
      ([source, position]) => {
        const offset = new Function(`return (${source})`)()(position);
        return offset !== null && offset < 40;
      },
      [blockCentreOffset.toString(), index],
      { polling: 50, timeout: scaledLimitMs(15_000) },
    )
    .catch(() => undefined);

test('61 blocks read in windows of 60; 60 blocks have no navigation', async ({ page, url }) => {
  await openPage(page, url);
  await page.evaluate(async () => {
    await window.seedArticle('reader', 'Sixty-one', 61);
    await window.seedArticle('reader', 'Sixty', 60);
  });
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await openStored(page, 'Sixty-one');
  assert.equal(await statusOf(page).textContent(), '第 1–60 段，共 61 段');
  assert.equal(await page.locator('.local-readable-block').count(), 60);
  await page.getByRole('button', { name: '繼續閱讀' }).click();
  await waitInPage(page, () => document.querySelector('.local-readable-navigation [role="status"]')?.textContent === '第 61–61 段，共 61 段', undefined, 'the second window did not show');
  assert.equal(await page.locator('.local-readable-block').count(), 1);
  await page.getByRole('button', { name: '回到本機文件' }).click();
  await openStored(page, 'Sixty');
  assert.equal(await page.locator('.local-readable-navigation').count(), 0);
  assert.equal(await page.locator('.local-readable-block').count(), 60);
});

test('a position in block 130 opens the window 120–179 with the block centred; scrolling saves the block in the band', async ({ page, url }) => {
  await openPage(page, url);
  const documentId = await page.evaluate(() => window.seedArticle('reader', 'Long', 200, 130));
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await openStored(page, 'Long');
  await waitInPage(page, () => document.querySelector('.local-readable-navigation [role="status"]')?.textContent === '第 121–180 段，共 200 段', undefined, 'the window of block 130 did not show');
  await waitInPage(page, () => {
    const area = document.querySelector('article.local-readable-document');
    return area && area.scrollTop > 0;
  }, undefined, 'the area did not scroll');
  assert.ok((await centreOffset(page, 130)) < 40, `block 130 is ${await centreOffset(page, 130)} px off centre`);

  await page.locator('article.local-readable-document').evaluate((area) => {
    area.scrollTop += 900;
  });
  const expected = await page.evaluate(() => {
    const area = document.querySelector('article.local-readable-document');
    const a = area.getBoundingClientRect();
    const top = a.top + a.height * 0.2;
    const bottom = a.top + a.height * 0.35;
    const inBand = [...area.querySelectorAll('.local-readable-block')].filter((element) => {
      const b = element.getBoundingClientRect();
      return b.bottom > top && b.top < bottom;
    });
    const text = inBand[0].querySelector('p').textContent;
    return Number(/paragraph (\d+):/.exec(text)[1]) - 1;
  });
  await waitForPageAnswer(
    page,
    async ([id, index]) => (await window.storedPositionIndex('reader', id)) === index,
    [documentId, expected],
    `block ${expected}, in the band, was not saved as the position`,
  );
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await openStored(page, 'Long');
  await scrolledNear(page, expected);
  assert.ok((await centreOffset(page, expected)) < 40, 'reopening did not return to the saved block');
});

test('a reopened document restores the stored position, and opening it three times without scrolling leaves it there', async ({ page, url }) => {
  await openPage(page, url);
  const documentId = await page.evaluate(() => window.seedArticle('reader', 'Long', 200, 130));
  const stored = () => page.evaluate((id) => window.storedPositionIndex('reader', id), documentId);
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  /** Opens the document and waits until the scroll to its position has been reported and every write settled. */
  const openSettled = async () => {
    await page.evaluate(() => (window.observerReports = []));
    await openStored(page, 'Long');
    await waitInPage(
      page,
      () => {
        const area = document.querySelector('article.local-readable-document');
        return area.scrollTop > 0 && window.observerReports.includes(area.scrollTop) && window.pendingPositionSaves === 0;
      },
      undefined,
      'the restored position was not reported',
    );
  };
  await openSettled();
  assert.equal(await stored(), 130);

  await page.locator('article.local-readable-document').evaluate((area) => {
    area.scrollTop += 900;
  });
  const reached = await page.evaluate(() => {
    const area = document.querySelector('article.local-readable-document');
    const a = area.getBoundingClientRect();
    const top = a.top + a.height * 0.2;
    const bottom = a.top + a.height * 0.35;
    const inBand = [...area.querySelectorAll('.local-readable-block')].filter((element) => {
      const b = element.getBoundingClientRect();
      return b.bottom > top && b.top < bottom;
    });
    return Number(/paragraph (\d+):/.exec(inBand[0].querySelector('p').textContent)[1]) - 1;
  });
  assert.ok(reached > 130);
  await waitForPageAnswer(
    page,
    async ([id, expected]) => window.pendingPositionSaves === 0 && (await window.storedPositionIndex('reader', id)) === expected,
    [documentId, reached],
    'the scrolled position was not saved',
  );

  for (let open = 1; open <= 4; open += 1) {
    await page.getByRole('button', { name: '回到本機文件' }).click();
    await openSettled();
    assert.equal(await stored(), reached, `open ${open} moved the stored position`);
  }
  assert.ok((await centreOffset(page, reached)) < 40, 'reopening did not return to the saved block');
});

test('the library counts the stored sources it cannot read and offers to add them again', async ({ page, url }) => {
  await openPage(page, url);
  const damaged = await page.evaluate(() => window.seedArticle('reader', 'Broken', 3));
  await page.evaluate(() => window.seedArticle('reader', 'Whole', 3));
  await page.evaluate((id) => window.damageStoredSource('reader', id), damaged);
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await page.getByRole('status').filter({ hasText: '有 1 份本機文件已無法讀取，因此沒有列在這裡。重新加入同一份原檔或文章，就能再次閱讀。' }).waitFor();
  assert.equal(await page.getByRole('button', { name: /^Whole / }).count(), 1);
  assert.equal(await page.getByRole('button', { name: /^Broken / }).count(), 0);
  await page.getByRole('button', { name: '重新加入原檔' }).click();
  await page.getByLabel('貼上文章原文').waitFor();
});

test('the workspace has the brand in its header, rows from the left, and one left edge for message and text', async ({ page, url }) => {
  await openPage(page, url);
  await page.evaluate(() => window.seedArticle('reader', 'Listed', 2));
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  const row = page.getByRole('button', { name: /^Listed 文章 · 已保存在此裝置 \S/ });
  await row.waitFor();
  assert.equal(await page.locator('.local-reading-header .brand-link img').count(), 1);
  const edges = await row.evaluate((button) => {
    const box = (element) => element.getBoundingClientRect();
    return { row: box(button), title: box(button.querySelector('.entry-title')), date: box(button.querySelector('time')) };
  });
  assert.ok(edges.title.left - edges.row.left < 80, `the title starts ${edges.title.left - edges.row.left} px into its row`);
  assert.ok(edges.row.right - edges.date.right < 24, `the date ends ${edges.row.right - edges.date.right} px before the row's end`);

  await page.getByRole('button', { name: '加入文件' }).click();
  await page.getByLabel('文章標題').fill('Pasted');
  await page.getByLabel('貼上文章原文').fill('One paragraph of pasted text.\n\nAnother one.');
  await page.getByRole('button', { name: '保存並閱讀文章' }).click();
  await page.locator('.local-source-message', { hasText: '已保存在此裝置，可離線重開。' }).waitFor();
  const lefts = await page.evaluate(() =>
    ['.local-source-message', '.local-readable-disclosure', '.local-readable-block p'].map((selector) => Math.round(document.querySelector(selector).getBoundingClientRect().left)),
  );
  assert.deepEqual(new Set(lefts).size, 1, `message, disclosure and text start at ${lefts.join(', ')}`);
});

test('a section title is not repeated by its own heading, and shows in the next window', async ({ page, url }) => {
  await openPage(page, url);
  await page.evaluate(() => window.seedSectioned('reader'));
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await openStored(page, 'Sectioned');
  assert.equal(await page.locator('article h2', { hasText: 'Chapter One' }).count(), 0);
  assert.equal(await page.locator('article h3', { hasText: 'Chapter One' }).count(), 1);
  await page.getByRole('button', { name: '繼續閱讀' }).click();
  await page.locator('article h2', { hasText: 'Chapter One' }).waitFor();
});

test('closing the add sheet mid-import is silent; a silent service times out after 20 s', async ({ page, url }) => {
  const standIn = createTranslationStandIn({ allowedOrigins: [new URL(url('/')).origin] });
  standIn.script({ endpoint: 'article' }, faults.silence());
  const server = await listenOnLoopback(standIn.handle);
  try {
    await page.clock.install();
    await openPage(page, url);
    await page.evaluate((agentUrl) => window.mountWorkspace({ accountId: 'reader', agentUrl }), server.url);
    const address = 'https://news.example.test/story';
    for (const ending of ['close', 'timeout']) {
      await page.getByRole('button', { name: '加入文件' }).first().click();
      await page.getByLabel('公開文章連結').fill(address);
      // Held until it has reached the service, however long a busy machine takes to send it.
      const request = standIn.hold({ endpoint: 'article' });
      await page.getByRole('button', { name: '匯入文章連結' }).click();
      await request.reached;
      request.release();
      const articleRequests = () => standIn.requests.filter((request) => request.endpoint === 'article').length;
      const expected = ending === 'close' ? 1 : 2;
      assert.equal(articleRequests(), expected);
      if (ending === 'close') {
        await page.keyboard.press('Escape');
        await page.clock.runFor(25_000);
        assert.equal(await page.locator('.local-source-message').count(), 0);
        assert.equal(await page.getByRole('button', { name: '貼上文章或加入字幕' }).isEnabled(), true);
      } else {
        await page.clock.runFor(21_000);
        await page.getByRole('alert').filter({ hasText: '連線等候逾時，請稍後重試或直接貼上原文。' }).waitFor();
      }
    }
  } finally {
    await server.close();
  }
});

test('an account change mid-draft finishes the draft and shows nothing of the old account', async ({ page, url }) => {
  await openPage(page, url);
  const documentId = await page.evaluate(() => window.seedArticle('first-reader', 'Drafted', 3));
  await page.evaluate(() => window.mountWorkspace({ accountId: 'first-reader' }));
  await openStored(page, 'Drafted');
  await page.getByRole('button', { name: '寫筆記' }).first().click();
  await page.getByLabel('我的筆記').fill('a thought in progress');
  await page.evaluate(() => window.mountWorkspace({ accountId: 'second-reader' }));
  await page.getByRole('heading', { name: '從一份原文開始' }).waitFor();
  assert.equal(await page.getByText('Drafted').count(), 0);
  assert.equal(await page.evaluate((id) => window.storedDraftOf('first-reader', id, 0), documentId), 'a thought in progress');
});

test('the comparison: three sources at most, two needed, and a passage opens at its block', async ({ page, url }) => {
  await openPage(page, url);
  await page.evaluate(async () => {
    for (const title of ['Alpha', 'Beta', 'Gamma', 'Delta']) await window.seedArticle('reader', title, 90);
  });
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await page.getByRole('button', { name: /^Alpha/ }).waitFor();
  await page.getByRole('button', { name: '原文對照' }).click();
  const picker = page.locator('fieldset', { hasText: '本機來源' });
  for (const title of ['Alpha', 'Beta', 'Gamma']) await picker.getByLabel(title).check();
  assert.equal(await picker.getByLabel('Delta').isDisabled(), true);
  await page.getByRole('button', { name: '開始對照' }).click();
  await page.getByText('已選來源：').waitFor();
  await page.getByRole('button', { name: '調整來源' }).click();
  await page.getByLabel('選取來源：Gamma').uncheck();
  await page.getByLabel('選取來源：Beta').uncheck();
  await page.getByText('請先選取至少兩個來源。').waitFor();
  await page.getByLabel('選取來源：Beta').check();
  await page.getByLabel('搜尋關鍵字').fill('  Alpha   75 ');
  await page.getByRole('button', { name: '找原文對照' }).click();
  await page.getByRole('heading', { name: '「Alpha   75」的原文對照' }).waitFor();
  const match = page.locator('.source-research-match', { hasText: 'Alpha paragraph 75:' });
  // The words found are marked in the passage, which is set justified as reading text is.
  assert.deepEqual(await match.locator('mark').allTextContents(), ['Alpha', '75', '75']);
  assert.equal(await match.locator('.source-research-passage p').evaluate((line) => getComputedStyle(line).textAlign), 'justify');
  await match.getByRole('button', { name: '回到原文' }).click();
  await page.locator('article.local-readable-document').waitFor();
  await waitInPage(page, () => document.querySelector('.local-readable-navigation [role="status"]')?.textContent === '第 61–90 段，共 90 段', undefined, 'the passage window did not show');
  await scrolledNear(page, 74);
  assert.ok((await centreOffset(page, 74)) < 40, 'the passage is not centred');
  assert.ok((await page.evaluate(() => window.pageEvents)).includes('source_check'));
});

test('the EPUB table frame has an empty sandbox and runs nothing handed to it', async ({ page, url }) => {
  const requests = [];
  const witness = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'content-type': 'image/png' }).end();
  });
  await new Promise((resolve) => witness.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${witness.address().port}`;
  const dialogs = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss();
  });
  // The browser reports a page's requests (its frames' too) in the order they are made, and each
  // one's end: answered (the witness has it by then) or failed (refused before it left).
  const unsettled = new Set();
  let settled = () => undefined;
  page.on('request', (request) => {
    if (request.url().startsWith(origin)) unsettled.add(request);
  });
  for (const end of ['requestfinished', 'requestfailed']) {
    page.on(end, (request) => {
      if (unsettled.delete(request)) settled();
    });
  }
  try {
    await openPage(page, url);
    await page.evaluate(() => {
      window.posted = [];
      window.addEventListener('message', (event) => window.posted.push(String(event.data)));
    });
    const hostile =
      `<meta http-equiv="refresh" content="0;url=${origin}/refresh"><script>alert('script');parent.postMessage('script','*');fetch('${origin}/fetch')</script>` +
      `<table onmouseover="alert('over')" background="${origin}/background.png"><tr><td><img src="${origin}/image.png" onerror="alert('onerror');parent.postMessage('img','*')">` +
      `<a id="run" href="javascript:alert('link');parent.postMessage('link','*')">run</a><img src="data:image/png;base64,iVBORw0KGgo=" alt="inline"></td></tr></table>` +
      `<svg onload="alert('svg')"><image href="${origin}/svg.png"/></svg><link rel="stylesheet" href="${origin}/style.css"><iframe src="${origin}/frame"></iframe>`;
    await page.evaluate((markup) => window.mountTableFrame(markup), hostile);
    const frame = page.locator('iframe.epub-source-table');
    await frame.waitFor();
    // By its load event the frame has run what it could and asked for its images and style sheets.
    await (await (await frame.elementHandle()).contentFrame()).waitForLoadState('load');
    assert.equal(await frame.getAttribute('sandbox'), '');
    assert.equal(await frame.getAttribute('referrerpolicy'), 'no-referrer');
    const inner = page.frameLocator('iframe.epub-source-table');
    await inner.locator('#run').click({ timeout: scaledLimitMs(2_000) }).catch(() => {});
    await inner.locator('table').hover({ timeout: scaledLimitMs(2_000) }).catch(() => {});
    // Whatever the frame did comes before what the page does now: a message the page posts itself
    // and a request it makes itself are reported after any of the frame's.
    const last = `${origin}/last`;
    const reported = page.waitForEvent('request', (request) => request.url() === last);
    await page.evaluate(async (address) => {
      window.postMessage('last', '*');
      await fetch(address, { mode: 'no-cors' });
    }, last);
    await reported;
    while (unsettled.size > 0) await new Promise((resolve) => (settled = resolve));
    await waitInPage(page, () => window.posted.includes('last'), undefined, 'the page did not get its own message');
    assert.deepEqual(dialogs, []);
    assert.deepEqual(await page.evaluate(() => window.posted), ['last']);
    assert.deepEqual(requests, ['/last']);
  } finally {
    witness.closeAllConnections();
    await new Promise((resolve) => witness.close(resolve));
  }
});

test('relations: two passages joined, listed with their diagram after reopening, a changed one counted, one removed', async ({ page, url }) => {
  await openPage(page, url);
  const [alpha, beta] = await page.evaluate(async () => [await window.seedArticle('reader', 'Alpha', 5), await window.seedArticle('reader', 'Beta', 5)]);
  await page.evaluate(
    ([from, to]) =>
      window.putRawRelation('reader', {
        id: 'stale',
        from: { sourceId: from, passageId: 'gone', passageHash: '0'.repeat(64) },
        to: { sourceId: to, passageId: 'gone', passageHash: '0'.repeat(64) },
        label: 'stale',
        updatedAt: '2026-01-01T00:00:00Z',
      }),
    [alpha, beta],
  );
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  const compare = async () => {
    await page.locator('.source-research-sheet').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: '原文對照', exact: true }).click();
    const picker = page.locator('fieldset', { hasText: '本機來源' });
    await picker.getByLabel('Alpha').check();
    await picker.getByLabel('Beta').check();
    await page.getByRole('button', { name: '開始對照' }).click();
    await page.getByText('已選來源：').waitFor();
  };
  await compare();
  await page.getByText('有 1 筆連結暫時無法在目前來源中核對。').waitFor();
  await page.getByLabel('搜尋關鍵字').fill('paragraph 3');
  await page.getByRole('button', { name: '找原文對照' }).click();
  for (const title of ['Alpha', 'Beta']) {
    await page.locator('.source-research-match', { hasText: `${title} paragraph 3:` }).getByRole('button', { name: '選取這段' }).click();
  }
  await page.getByText('已選取：第 3 段 ↔ 第 3 段').waitFor();
  await page.getByLabel('這兩段原文對我來說的關係').fill('  both count the same method  ');
  await page.getByRole('button', { name: '加入概念連結' }).click();
  await page.getByRole('img', { name: '概念連結：both count the same method' }).waitFor();
  await page.getByRole('button', { name: '關閉原文對照' }).click();
  await compare();
  await page.getByRole('img', { name: '概念連結：both count the same method' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Alpha · 第 3 段' }).count(), 1);
  await page.getByRole('button', { name: '移除這筆連結' }).click();
  await page.getByRole('img', { name: '概念連結：both count the same method' }).waitFor({ state: 'detached' });
  await page.getByRole('button', { name: '關閉原文對照' }).click();
  await compare();
  assert.equal(await page.getByRole('img', { name: /^概念連結：/ }).count(), 0);
});

test('read-aloud lists the text blocks; "回到原文" closes it and shows the block', async ({ page, url }) => {
  await openPage(page, url);
  await page.evaluate(() => window.seedArticle('reader', 'Spoken', 90));
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await openStored(page, 'Spoken');
  await page.getByRole('button', { name: '朗讀', exact: true }).click();
  const list = page.getByRole('list', { name: '可朗讀段落' });
  await list.waitFor();
  const paragraph = list.locator('li', { hasText: 'Spoken paragraph 75:' });
  while (!(await paragraph.count())) await page.getByRole('button', { name: '下一組段落' }).click();
  await list.locator('li', { hasText: 'Spoken paragraph 75:' }).getByRole('button', { name: '回到原文' }).click();
  await list.waitFor({ state: 'detached' });
  await waitInPage(page, () => document.querySelector('.local-readable-navigation [role="status"]')?.textContent === '第 61–90 段，共 90 段', undefined, 'the paragraph window did not show');
  await scrolledNear(page, 74);
  assert.ok((await centreOffset(page, 74)) < 40, 'the paragraph is not centred');
});
