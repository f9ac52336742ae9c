// Takes a screenshot of every screen in the real window (its own buttons included), each at
// 1,280×840 and at the 960×640 minimum, in the light and the night theme, from a gallery build (a
// test build whose front end is the shipped one, talking to the stand-ins this script starts on
// loopback; see README.md) on an X screen of its own (as root, in a network namespace of its own):
// the home (first use and with books), the account panel (signed out, the sign-in link sent,
// signed in), the book card and the whole-book overview, chapter reading, an immersive page
// further on with a passage's tools and its source, a figure enlarged, the glossary and a term's
// edit, the quiz, the reading assistant with an answer, the reading tools, the concept map,
// read-aloud, capture, the notes and their review, flashcards (a card's question, then its
// answer), the reflowed page and its "更多" menu, the source page, the settings' three tabs,
// shelf management, the local sources
// (empty, the add sheet, a document, a note being written and the document's notes, the list, the
// comparison and its results, an EPUB and a subtitle file), the sample's card, overview, quiz,
// concept map and flashcards signed out, then, signed in again, a long book of the reader's own:
// its file chosen and read, a chapter mid-translation, its long contents rail, its empty notes
// and flashcards, a page whose translation the device had no room to store, the allowance used
// up, and the chapter's export with the save panel over the window.
// The stand-in translates into Chinese filler (galleryTranslator.mjs), so no screen shows a
// stand-in's tag; a screen that shows one, or the development marker, counts as not shot.
// Files are named SCREEN-WIDTHxHEIGHT-THEME.png. A screen that cannot be reached is shot as
// SCREEN-failed.png with the reason printed; the run goes on to the next and ends with status 1.
//   node tests/desktop/gallery.mjs BUILT_GALLERY_PROGRAM OUT_DIR
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { writeEpub, writeLongBook, writeSubtitles } from './galleryBooks.mjs';
import { galleryTranslate } from './galleryTranslator.mjs';
import { pollUntil } from './webdriver.mjs';
import { clickButton, rerunInOwnNetwork, standInAccount, startWithStandIns, windowShot, windowWithDialogShot } from './windowShots.mjs';

const [built, out] = process.argv.slice(2);
if (!built || !out) {
  console.error('usage: node tests/desktop/gallery.mjs BUILT_GALLERY_PROGRAM OUT_DIR');
  process.exit(2);
}
const status = rerunInOwnNetwork();
if (status !== undefined) process.exit(status);
const SIZES = [
  [1280, 840],
  [960, 640],
];
const THEMES = ['studio', 'night'];
const failures = [];
const shots = [];
let current = 'start-up';
// A stray rejection (a driver call left behind by a screen that failed) is reported with the
// screen it came from instead of ending the run unread.
process.on('unhandledRejection', (error) => console.error(`${current}: unhandled: ${error?.stack ?? error}`));

const workDir = mkdtempSync(join(tmpdir(), 'quillmere-gallery-'));
mkdirSync(out, { recursive: true });
console.log('starting the program');
const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const { app, screen, close, translation } = await startWithStandIns({
  built,
  workDir,
  auth: true,
  anonKey: config.authAnonKey,
  translate: galleryTranslate,
});
// Stopped from outside, the run still ends the program, the stand-ins and its screen.
for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => void close().finally(() => process.exit(1)));

const pageText = () => app.execute('return document.body.innerText;');
/** Waits for the page expression `condition`; on a hang the failure shows what the page said. */
const waitFor = (condition, what = condition) =>
  pollUntil(() => app.execute(`return Boolean(${condition});`), {
    what,
    waitMs: 30000,
    explain: async () => `the page shows ${(await pageText()).replace(/\s+/g, ' ').slice(0, 300)}`,
  });
const press = async (text) => {
  if (!(await clickButton(app, text))) throw new Error(`no button "${text}" to press`);
};
/** Presses the first enabled button whose text starts with `text` or whose label is `text`. */
const pressStarting = async (text) => {
  const pressed = await app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => !b.disabled && (b.textContent.trim().startsWith(arguments[0]) || b.getAttribute('aria-label') === arguments[0]));
     button?.click();
     return Boolean(button);`,
    [text],
  );
  if (!pressed) throw new Error(`no button starting "${text}" to press`);
};
/** Presses the first enabled button whose text matches `pattern` (a regular expression's source). */
const pressMatching = async (pattern) => {
  const pressed = await app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => !b.disabled && new RegExp(arguments[0]).test(b.textContent.trim()));
     button?.click();
     return Boolean(button);`,
    [pattern],
  );
  if (!pressed) throw new Error(`no button matching /${pattern}/ to press`);
};
const pageClick = (selector) => app.execute('document.querySelector(arguments[0]).click();', [selector]);
/** Types into the field of the label starting with `label`, so that React sees the change. */
const fill = (label, value) =>
  app.execute(
    `const field = [...document.querySelectorAll('label')].find((l) => l.textContent.startsWith(arguments[0]))?.querySelector('input, textarea');
     if (!field) return false;
     const prototype = field instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
     Object.getOwnPropertyDescriptor(prototype, 'value').set.call(field, arguments[1]);
     field.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
    [label, value],
  );
/** Selects the first reading passage that has Chinese text, as a reader's drag would. */
const selectPassage = () =>
  app.execute(
    `const element = [...document.querySelectorAll('[data-reading-text]')].find((e) => /[\\u4e00-\\u9fff]{12}/.test(e.textContent));
     if (!element) return false;
     element.scrollIntoView({ block: 'center' });
     const range = document.createRange();
     range.selectNodeContents(element);
     document.getSelection().removeAllRanges();
     document.getSelection().addRange(range);
     document.dispatchEvent(new Event('pointerup'));
     return true;`,
  );
const openSheets = 'document.querySelectorAll("[role=dialog], [aria-modal=true], .reader-sheet").length';
/** Closes the newest sheet as the Escape key does, and waits until it is gone. */
const closeSheet = async () => {
  const before = await app.execute(`return ${openSheets};`);
  if (before === 0) return;
  await app.execute('window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));');
  await waitFor(`${openSheets} < ${before}`, 'the sheet to close');
};

/** Makes the page `width`×`height`: the window's frame is whatever it adds around the page. */
async function resize(width, height) {
  const rect = await app.windowRect();
  const [innerWidth, innerHeight] = await app.execute('return [window.innerWidth, window.innerHeight];');
  await app.setWindowRect({ width: rect.width - innerWidth + width, height: rect.height - innerHeight + height });
  await waitFor(`window.innerWidth === ${width} && window.innerHeight === ${height}`, `the page to be ${width}×${height}`);
}

/** What a reader must never see: the development marker or a stand-in's tag. */
const notShipped = `document.querySelector(".development-marker") !== null || /〔[a-z]{2}(?:-[A-Z]{2})?〕/.test(document.body.innerText)`;

/** Every size and theme of the screen on show; `shot` takes one (the window alone by default). */
async function shootAll(name, shot = windowShot) {
  if (await app.execute(`return ${notShipped};`)) throw new Error('the window shows the development marker or a stand-in tag: take the gallery from a gallery build');
  for (const [width, height] of SIZES) {
    await resize(width, height);
    for (const theme of THEMES) {
      await app.execute('document.documentElement.setAttribute("data-theme", arguments[0]);', [theme]);
      const file = join(out, `${name}-${width}x${height}-${theme}.png`);
      writeFileSync(file, await shot(app, screen, `${name} ${width}×${height} ${theme}`));
      console.log(file);
    }
  }
  await app.execute('document.documentElement.setAttribute("data-theme", arguments[0]);', [THEMES[0]]);
  await resize(...SIZES[0]);
}

/**
 * Brings the screen `name` into view with `reach` and shoots it. A screen that fails is shot as it stands,
 * counted, and the run goes on; `then` runs afterwards either way (closing a sheet, say).
 */
async function view(name, reach, then, shot) {
  current = name;
  console.log(`${name}…`);
  try {
    await reach();
    await shootAll(name, shot);
    shots.push(name);
  } catch (error) {
    failures.push(name);
    console.error(`${name}: not shot: ${error?.stack ?? error}`);
    await windowShot(app, screen, name)
      .then((bytes) => writeFileSync(join(out, `${name}-failed.png`), bytes))
      .catch(() => undefined);
  }
  if (then) await then().catch((error) => console.error(`${name}: leaving it failed: ${error}`));
}

try {
  await view('home-first-use', () => waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null'));

  await view('sign-in-link-sent', async () => {
    await pressStarting('個人帳號與登入');
    await waitFor('document.querySelector(".auth-email-form input[type=email]") !== null');
    await app.type('.auth-email-form input[type="email"]', standInAccount.email);
    await pageClick('.auth-email-form button[type="submit"]');
    await waitFor('document.querySelector(".auth-status-toast")?.textContent.includes("登入連結已寄出")', 'the link to be sent');
  });
  await view('account-sign-in', async () => {
    await pageClick('.auth-password-toggle');
    await waitFor('document.querySelector(".auth-email-form input[type=password]") !== null');
  });
  await view('account-signed-in', async () => {
    // Signing in closes the panel, and the change of account reloads the page; then the panel shows the account.
    await app.execute('window.beforeReload = true;');
    await app.type('.auth-email-form input[type="password"]', standInAccount.password);
    await pageClick('.auth-email-form button[type="submit"]');
    await waitFor('!window.beforeReload && document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 'the page to reload signed in');
    await pressStarting('個人帳號與登入');
    await waitFor('document.querySelector(".auth-profile-view") !== null');
  }, closeSheet);

  // The card as a reader sees it a moment after it opens: its cover drawn.
  const coverDrawn = 'document.querySelector(".book-cover-frame[data-drawn]") !== null';
  await view('book-card', async () => {
    await pageClick('.landing-sample-card');
    await waitFor('document.querySelector(".book-structure-continue") !== null');
    await waitFor(coverDrawn, 'the cover to be drawn');
  });
  await view('overview', async () => {
    await pressMatching('全書概覽|完整概覽');
    await waitFor('document.querySelector(".book-overview-sheet") !== null');
    if (await app.execute('return document.querySelector(".book-overview-generate") !== null;')) await pageClick('.book-overview-generate');
    await waitFor('document.querySelector(".book-overview-chapter") !== null && document.querySelector(".book-overview-complete") !== null', 'the overview to be complete');
  }, closeSheet);

  await view('chapter-reading', async () => {
    await pageClick('.book-structure-continue');
    await waitFor('/[\\u4e00-\\u9fff]{8}/.test([...document.querySelectorAll("[data-reading-text]")].map((e) => e.textContent).join(""))');
    await waitFor('!document.body.innerText.includes("正在辨識章節")');
  });
  // The chapter's first page with a figure, at the top of the window.
  const figurePage = `[...document.querySelectorAll('.immersive-translation')].find((p) => p.querySelector('.inline-flow-figure')) ?? document.querySelectorAll('.immersive-translation')[1]`;
  await view('immersive-page', () => app.execute(`(${figurePage}).scrollIntoView({ block: 'start' });`));
  await view('immersive-passage', async () => {
    await app.execute(`(${figurePage}).querySelector('.immersive-translation-text').click();`);
    await waitFor('document.querySelector(".immersive-passage-sheet") !== null', 'the passage sheet');
  });
  await view('immersive-source', async () => {
    await pressStarting('核對原文');
    await waitFor('document.querySelector(".immersive-passage-source") !== null', 'the passage source');
  }, async () => {
    await press('返回段落工具');
    await waitFor('document.querySelector(".immersive-passage-source") === null', 'the passage tools');
    await closeSheet();
  });
  await view('figure-zoom', async () => {
    await app.execute(`const figure = document.querySelector('.inline-flow-figure');
      figure.scrollIntoView({ block: 'center' });
      figure.querySelector('button[title="點擊放大圖表"]').click();`);
    await waitFor('document.querySelector(".inline-flow-figure-modal img") !== null', 'the enlarged figure');
  }, async () => {
    await press('關閉');
    await waitFor('document.querySelector(".inline-flow-figure-modal") === null', 'the enlarged figure to close');
    await app.execute('window.scrollTo(0, 0); document.querySelector(".immersive-translation")?.scrollIntoView({ block: "start" });');
  });

  await view('glossary', async () => {
    await pressStarting('術語對照');
    await waitFor('[...document.querySelectorAll(".reader-sheet h2")].some((h) => h.textContent === "術語對照")');
  });
  await view('glossary-term-edit', async () => {
    await pressStarting('編輯譯名');
    await waitFor('[...document.querySelectorAll(".reader-sheet h2")].some((h) => h.textContent === "編輯術語譯名")', 'the term edit');
  }, async () => {
    while (await app.execute(`return ${openSheets} > 0;`)) await closeSheet();
  });
  await view('quiz', async () => {
    await pressStarting('觀念測驗');
    await waitFor('document.querySelector(".quiz-question, .quiz-options, .quiz-result") !== null', 'the quiz');
    await app.execute(`document.querySelector('.quiz-options button, .quiz-option')?.click();`);
  }, closeSheet);

  await view('assistant-answer', async () => {
    if (!(await selectPassage())) throw new Error('no passage to select');
    await waitFor('document.querySelector(".reading-selection-toolbar") !== null');
    await press('解說');
    await waitFor('document.querySelector(".assistant-panel .evidence-toggle") !== null', 'the answer');
  }, closeSheet);
  await view('reading-tools', async () => {
    await pressStarting('閱讀工具');
    await waitFor('document.body.innerText.includes("產生概念圖")');
  });
  await view('concept-map', async () => {
    await pressStarting('產生概念圖');
    await waitFor('document.querySelector(".concept-map-sheet svg, .concept-map svg") !== null', 'the concept map');
  }, closeSheet);
  await view('read-aloud', async () => {
    await pressStarting('閱讀工具');
    await waitFor('document.body.innerText.includes("朗讀譯文")');
    await pressStarting('朗讀譯文');
    await waitFor('document.querySelector(".read-aloud-sheet .read-aloud-main") !== null', 'the read-aloud sheet');
  }, closeSheet);

  await view('capture', async () => {
    if (!(await selectPassage())) throw new Error('no passage to select');
    await waitFor('document.querySelector(".reading-selection-toolbar") !== null');
    await press('寫筆記');
    await waitFor('document.querySelector(".capture-form textarea") !== null');
    await app.type('.capture-form textarea', '作者把可重複的觀察當作心理學成為科學的起點。');
  }, async () => {
    await pageClick('.capture-submit');
    await waitFor('document.querySelector(".capture-form") === null');
    // A card as well, for the flashcards.
    await selectPassage();
    await waitFor('document.querySelector(".reading-selection-toolbar") !== null');
    await press('寫筆記');
    await waitFor('document.querySelector(".capture-form") !== null');
    await app.execute(`[...document.querySelectorAll('.capture-modes button')].find((b) => b.textContent.includes('做記憶卡')).click();`);
    await waitFor('document.querySelectorAll(".capture-form textarea").length === 2');
    await app.type('.capture-form .capture-field:nth-of-type(1) textarea', '心理學以什麼方法研究心智與行為？');
    await app.type('.capture-form .capture-field:nth-of-type(2) textarea', '以科學方法：系統的觀察、可檢驗的假設與實驗。');
    await pageClick('.capture-submit');
    await waitFor('document.querySelector(".capture-form") === null');
  });
  await view('notes', async () => {
    await pressStarting('我的筆記');
    await waitFor('document.querySelector(".capture-notes .capture-note") !== null', 'the notes');
  });
  await view('note-review', async () => {
    await pressStarting('用筆記複習');
    await waitFor('document.querySelector(".note-review") !== null', 'the note review');
  }, closeSheet);
  await view('flashcards', async () => {
    await pressStarting('記憶卡');
    await waitFor('document.querySelector(".review-tabs") !== null', 'the flashcards');
  });
  await view('flashcards-answer', async () => {
    await pageClick('.review-flip');
    await waitFor('document.querySelector(".review-ratings") !== null', 'the answer and its ratings');
  }, () => pageClick('.study-close'));

  await view('reflowed-page', async () => {
    await press('逐頁閱讀');
    await waitFor('document.querySelector(".reader-workspace [data-reading-text]") !== null');
  });
  await view('page-more', async () => {
    await press('更多');
    await waitFor('document.querySelector(".reader-overflow-menu") !== null', 'the overflow menu');
  }, () => pageClick('.reader-overflow-backdrop'));
  await view('source-page', async () => {
    await press('PDF 原頁');
    await waitFor('document.querySelector(".reader-workspace canvas") !== null');
  }, () => press('閱讀版'));
  for (const [tab, name] of [
    ['閱讀外觀', 'settings-appearance'],
    ['AI 與隱私', 'settings-ai'],
    ['資料與備份', 'settings-data'],
  ]) {
    await view(
      name,
      async () => {
        if (!(await app.execute('return document.querySelector(".reader-settings-sheet") !== null;'))) await app.click('button[aria-label="閱讀設定"]');
        await waitFor('document.querySelector(".settings-tabs") !== null');
        await press(tab);
        await waitFor(`document.querySelector(".settings-tab.active")?.textContent === "${tab}"`);
      },
      name === 'settings-data' ? () => press('完成') : undefined,
    );
  }

  await view('home-with-books', async () => {
    await press('回到書櫃');
    await waitFor('document.querySelector(".landing-stage:not(.shelf-loading)") !== null && document.querySelector(".landing-first-use") === null', 'the bookshelf');
  });
  await view('shelf-management', async () => {
    await press('管理書櫃');
    await waitFor('document.querySelector(".book-shelf-manager-sheet .shelf-manager-row") !== null', 'the shelf manager');
  }, closeSheet);

  await view('sources-empty', async () => {
    await pressStarting('本機文件');
    await waitFor('document.body.innerText.includes("從一份原文開始")');
  });
  const addArticle = async (title, text) => {
    await press('加入文件');
    await waitFor('document.body.innerText.includes("貼上文章原文")');
    await fill('文章標題', title);
    await fill('貼上文章原文', text);
  };
  const firstArticle = ['記憶如何被重新建構', '心理學家發現，回想一段記憶時，大腦會重新組合片段，而不是播放一段錄影。\n\nEach time a memory is recalled, it is rebuilt from fragments and can change; researchers call this reconsolidation.\n\n因此，目擊證詞需要與其他證據互相核對。'];
  const secondArticle = ['目擊證詞的限制', '目擊者的信心與正確度並不總是一致；記憶在重新建構時可能混入事後資訊。\n\nA witness who is certain can still be wrong, because recall rebuilds the scene each time.'];
  await view('sources-add', () => addArticle(...firstArticle));
  await view('sources-reading', async () => {
    await pressStarting('保存並閱讀文章');
    await waitFor('document.body.innerText.includes("已保存在此裝置，可離線重開。")');
  });
  await view('sources-note', async () => {
    await pressStarting('寫筆記');
    await waitFor('[...document.querySelectorAll("label")].some((l) => l.textContent.startsWith("我的筆記"))');
    await fill('我的筆記', '重新建構的記憶：每次回想都可能改寫細節，證詞要交叉核對。');
  });
  await view('sources-notes', async () => {
    await pressStarting('保存筆記');
    await waitFor('document.body.innerText.includes("筆記已保存")');
    await pressStarting('筆記 1');
    await waitFor('document.body.innerText.includes("備份這份來源的筆記")', 'the notes of the document');
  }, closeSheet);
  await view('sources-list', async () => {
    await app.click('button[aria-label="回到本機文件"]');
    await addArticle(...secondArticle);
    await pressStarting('保存並閱讀文章');
    await waitFor('document.body.innerText.includes("已保存在此裝置，可離線重開。")');
    await app.click('button[aria-label="回到本機文件"]');
    await waitFor(`document.body.innerText.includes("${secondArticle[0]}") && document.body.innerText.includes("${firstArticle[0]}")`);
  });
  await view('sources-comparison', async () => {
    await press('原文對照');
    await waitFor('document.body.innerText.includes("選取對照來源")');
    await app.execute(`document.querySelectorAll('.reader-sheet input[type=checkbox]').forEach((box) => { if (!box.checked && !box.disabled) box.click(); });`);
    await press('開始對照');
    await waitFor('document.querySelector(".source-research-sheet input[type=search]") !== null');
  });
  await view('sources-comparison-results', async () => {
    await fill('搜尋關鍵字', '記憶');
    await press('找原文對照');
    await waitFor('document.body.innerText.includes("的原文對照")', 'the comparison results');
  }, closeSheet);
  /** Opens a local source from a file, as the add sheet's file choice does. */
  const addFile = async (file, shown) => {
    if (await app.execute('return document.querySelector(\'button[aria-label="回到本機文件"]\') !== null;')) await app.click('button[aria-label="回到本機文件"]');
    await press('加入文件');
    await waitFor('document.querySelector(".reader-sheet input[type=file][accept*=epub]") !== null');
    await app.chooseFile('.reader-sheet input[type=file][accept*=epub]', file);
    await waitFor(`document.querySelector(".local-readable-document") !== null && document.body.innerText.includes(${JSON.stringify(shown)})`, 'the source to open');
  };
  await view('epub-reading', () => addFile(writeEpub(workDir), '哲學家說，散步讓思考找到自己的節奏'));
  await view('subtitle-reading', () => addFile(writeSubtitles(workDir), '每一次回想，大腦都會把片段重新組合'), async () => {
    await app.click('button[aria-label="回到本機文件"]');
    await app.click('button[aria-label="回到書櫃"]');
    await waitFor('document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 'the bookshelf');
  });

  // Signed out, the sample's study tools and overview meet a reader who is not signed in; then the
  // reader signs in again for a book of their own.
  const signedOutSheet = `[...document.querySelectorAll('[role=dialog], .reader-sheet')].some((sheet) => /登入|失敗|無法|沒有/.test(sheet.innerText))`;
  await view('signed-out-book-card', async () => {
    await app.execute('window.beforeReload = true;');
    await pressStarting('個人帳號與登入');
    await waitFor('document.querySelector(".auth-profile-view") !== null');
    await press('登出帳號');
    await waitFor('!window.beforeReload && document.querySelector(".landing-first-use .landing-sample-card") !== null', 'the page to reload signed out');
    await pageClick('.landing-sample-card');
    await waitFor('document.querySelector(".book-structure-continue") !== null');
  });
  await view('signed-out-overview', async () => {
    await pressMatching('全書概覽|完整概覽');
    await waitFor('document.querySelector(".book-overview-sheet") !== null');
    if (await app.execute('return document.querySelector(".book-overview-generate") !== null;')) await pageClick('.book-overview-generate');
    await waitFor(signedOutSheet, 'the overview to say why it cannot be made');
  }, closeSheet);
  await view('signed-out-quiz', async () => {
    await pageClick('.book-structure-continue');
    await waitFor('/[\\u4e00-\\u9fff]{8}/.test([...document.querySelectorAll("[data-reading-text]")].map((e) => e.textContent).join(""))');
    await pressStarting('觀念測驗');
    await waitFor(signedOutSheet, 'the quiz to say why it cannot start');
  }, closeSheet);
  await view('signed-out-concept-map', async () => {
    await pressStarting('閱讀工具');
    await waitFor('document.body.innerText.includes("產生概念圖")');
    await pressStarting('產生概念圖');
    await waitFor(signedOutSheet, 'the concept map to say why it cannot be made');
  }, closeSheet);
  await view('signed-out-flashcards', async () => {
    await pressStarting('記憶卡');
    await waitFor(signedOutSheet, 'the flashcards to say why none can be made');
  }, async () => {
    await pageClick('.study-close');
    await waitFor(`${openSheets} === 0`, 'the flashcards to close');
    await press('回到書櫃');
    await app.execute('window.beforeReload = true;');
    await pressStarting('個人帳號與登入');
    await waitFor('document.querySelector(".auth-password-toggle") !== null');
    await pageClick('.auth-password-toggle');
    await waitFor('document.querySelector(".auth-email-form input[type=password]") !== null');
    await app.type('.auth-email-form input[type="email"]', standInAccount.email);
    await app.type('.auth-email-form input[type="password"]', standInAccount.password);
    await pageClick('.auth-email-form button[type="submit"]');
    await waitFor('!window.beforeReload && document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 'the page to reload signed in');
  });

  // A long book of the reader's own: its contents titles held back while the card is shown, then
  // its first chapter's translation held after the first sections.
  const longBook = await writeLongBook(workDir);
  const titlesHeld = translation.hold({ endpoint: 'outline' });
  const runHeld = translation.hold({ endpoint: 'run', afterSections: 1 });
  let runReached = false;
  void runHeld.reached.then(() => (runReached = true));
  await view('open-own-pdf', async () => {
    await app.chooseFile('#reader-file-input', longBook);
    await waitFor('document.querySelector(".book-structure-continue") !== null', 'the book card');
    await waitFor(coverDrawn, 'the cover to be drawn');
  }, async () => titlesHeld.release());
  await view('mid-translation', async () => {
    await pageClick('.book-structure-continue');
    await pollUntil(() => runReached, { what: 'a learning run held after its first section' });
    await waitFor('document.querySelector(".chapter-flow-placeholder") !== null && document.querySelector("[data-reading-text]") !== null', 'a chapter part translated');
  }, async () => runHeld.release());
  await view('long-rail', async () => {
    await waitFor('document.querySelector(".chapter-rail-count")?.textContent === "共 30 章"', 'the rail of thirty chapters');
    await waitFor('/^可閱讀 ([1-9]\\d*) \\/ \\1 頁$/.test(document.querySelector(".chapter-desk-progress-text span")?.textContent ?? "")', 'the chapter readable');
  });
  await view('notes-empty', async () => {
    await app.click('button[aria-label="我的筆記"]');
    await waitFor('document.body.innerText.includes("還沒有筆記")', 'the empty notes');
  }, closeSheet);
  await view('flashcards-empty', async () => {
    await press('逐頁閱讀');
    await waitFor('document.querySelector(".reader-workspace") !== null');
    await press('更多');
    await pressStarting('記憶卡');
    await waitFor('document.body.innerText.includes("還沒有記憶卡")', 'the empty flashcards');
  }, () => pageClick('.study-close'));
  await view('storage-full', async () => {
    // The device refuses every write, as a full disk does, while a page not yet translated (the
    // second page of chapter 2: every chapter's opening page was translated ahead) is translated.
    await app.execute(`
      window.refusingWrites = true;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.refusingWrites) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.apply(this, args);
      };`);
    for (let turn = 0; turn < 3; turn += 1) await press('下一頁');
    await waitFor('document.body.innerText.includes("裝置儲存空間已滿")', 'the storage-full message');
  }, () => app.execute('window.refusingWrites = false;'));
  await view('allowance-used-up', async () => {
    // Every account the service has seen has used its month's pages; the reader turns to a page not
    // yet translated (the second page of chapter 11).
    for (const account of new Set(translation.requests.map((request) => request.account))) translation.setPagesUsed(account, translation.usage(account).allowance);
    for (let turn = 0; turn < 18; turn += 1) await press('下一頁');
    await waitFor('document.body.innerText.includes("本月翻譯額度已用完")', 'the allowance message');
  });
  // The last screen: the save panel, modal over the window, stays open until the program ends.
  await view('export', async () => {
    await press('章節閱讀');
    await waitFor('document.querySelector("button[aria-label=\\"匯出筆記\\"]") !== null', 'the export button');
    await pageClick('button[aria-label="匯出筆記"]');
  }, undefined, windowWithDialogShot);
} finally {
  current = 'closing';
  await close().catch((error) => console.error(`closing: ${error}`));
  rmSync(workDir, { recursive: true, force: true });
}
console.log(`shot ${shots.length} screens at ${SIZES.map(([width, height]) => `${width}×${height}`).join(' and ')}, ${THEMES.join(' and ')}: ${shots.join(', ')}`);
if (failures.length > 0) {
  console.error(`not shot: ${failures.join(', ')}`);
  process.exitCode = 1;
}
