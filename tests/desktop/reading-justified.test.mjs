// Chinese reading text is justified in the real window. WebKitGTK justifies a line only at its
// spaces, so the page spreads each full line's slack between its characters itself: in the sample's
// chapter flow, at the window's first width and again once it is made narrower, and in a passage's
// sheet, every full line of a translated paragraph ends at the column's right edge (a stop at its end
// too, never hanging past it), no space on it opens into a hole, and no line starts with a closing mark.
//   node tests/desktop/reading-justified.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pollUntil } from './webdriver.mjs';
import { startWithStandIns } from './windowShots.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-reading-justified-'));
let run;

/**
 * The full lines of the paragraphs under `blocks` on show, read in the page, and what is wrong with
 * them. A character's box takes in the letter spacing after it, which the line gives back at its
 * end; the engine gives these boxes to about a pixel.
 */
const justificationOf = (blocks) => `
  const closing = '）」』】〕〉》］｝，。、；：！？';
  const range = document.createRange();
  const faults = [];
  let lines = 0;
  for (const block of document.querySelectorAll('${blocks}')) {
    const box = block.getBoundingClientRect();
    if (box.bottom < 0 || box.top > innerHeight) continue;
    const style = getComputedStyle(block);
    // The content's right edge, inside a scroll bar the block may show.
    const edge = box.left + block.clientLeft + block.clientWidth - parseFloat(style.paddingRight);
    const em = parseFloat(style.fontSize);
    const rows = [];
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const spacing = parseFloat(getComputedStyle(node.parentElement).letterSpacing) || 0;
      for (let index = 0; index < node.data.length; index += 1) {
        range.setStart(node, index);
        range.setEnd(node, index + 1);
        const rect = [...range.getClientRects()].findLast((box) => box.width > 0);
        if (!rect) continue;
        let row = rows.at(-1);
        if (!row || rect.top > row.top + em / 2) rows.push((row = { top: rect.top, characters: [] }));
        row.characters.push({ character: node.data[index], right: rect.right - spacing, width: rect.width });
      }
    }
    for (const [at, row] of rows.entries()) {
      const shown = row.characters.filter(({ character }) => character.trim() !== '');
      const text = shown.map(({ character }) => character).join('');
      if (closing.includes(text[0])) faults.push('a line starts with a closing mark: ' + text);
      const last = shown.at(-1);
      if (at === rows.length - 1) {
        if (last.right > edge + 2) faults.push('a last line passes the edge by ' + (last.right - edge).toFixed(1) + ' px: ' + text);
        continue;
      }
      lines += 1;
      if (Math.abs(edge - last.right) > 2) faults.push('a full line ends ' + (edge - last.right).toFixed(1) + ' px from the edge: ' + text);
      for (const { character, width } of row.characters) {
        if (character === ' ' && width > 0.8 * em) faults.push('a space ' + (width / em).toFixed(2) + ' em wide: ' + text);
      }
    }
  }
  return { lines, faults };`;
const justification = justificationOf('.chapter-flow [data-reading-kind="translation"][data-reading-text]');

/**
 * Reads the chapter flow down a screen at a time, waiting at each until what is on show is
 * justified, until 30 full lines are checked or the flow ends; gives the number checked.
 */
async function justifiedLines(what) {
  const { app } = run;
  await app.execute('window.scrollTo(0, 0);');
  let lines = 0;
  for (let screen = 0; ; screen += 1) {
    let last;
    await pollUntil(
      async () => {
        last = await app.execute(justification);
        return last.faults.length === 0;
      },
      { what: `${what}, screen ${screen + 1}`, explain: () => JSON.stringify(last) },
    );
    lines += last.lines;
    if (lines >= 30) return lines;
    const scrolled = await app.execute('const before = scrollY; scrollBy(0, innerHeight * 0.9); return scrollY !== before;');
    if (!scrolled) return lines;
  }
}

/** Makes the page `width`×`height`: the window's frame is whatever it adds around the page. */
async function resize(width, height) {
  const { app } = run;
  const rect = await app.windowRect();
  const [innerWidth, innerHeight] = await app.execute('return [window.innerWidth, window.innerHeight];');
  await app.setWindowRect({ width: rect.width - innerWidth + width, height: rect.height - innerHeight + height });
  await app.waitFor(`window.innerWidth === ${width} && window.innerHeight === ${height}`);
}

before(async () => {
  run = await startWithStandIns({ built, workDir });
});

after(async () => {
  await run?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test("the sample's chapter flow is justified at two widths, no line starting with a closing mark", async () => {
  const { app } = run;
  await app.waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null', 20000);
  await resize(1280, 840);
  await app.click('.landing-sample-card');
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  await app.execute('document.querySelector(".book-structure-continue").click();');
  await app.waitFor('document.querySelectorAll(".chapter-flow [data-reading-kind=translation][data-reading-text]").length >= 3', 20000);
  assert.ok((await justifiedLines('the chapter flow to be justified at 1,280 px')) >= 30);
  await resize(960, 640);
  assert.ok((await justifiedLines('the chapter flow to be justified again at 960 px')) >= 30);
});

test("a passage's sheet sets the passage justified as the flow does", async () => {
  const { app } = run;
  await app.execute('window.scrollTo(0, 0); document.querySelector(".chapter-flow .immersive-translation-text").click();');
  await app.waitFor('document.querySelector(".immersive-passage-quote .cjk-text") !== null', 20000);
  let last;
  await pollUntil(
    async () => {
      last = await app.execute(justificationOf('.immersive-passage-quote'));
      return last.lines >= 3 && last.faults.length === 0;
    },
    { what: "the passage sheet's passage to be justified", explain: () => JSON.stringify(last) },
  );
});
