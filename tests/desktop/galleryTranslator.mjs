// The gallery's stand-in translator: Chinese text of about the length a real translation of the
// source would have, so that the screens show what a reader sees (set Chinese, not tagged
// English). The same source always gives the same text. The long book's chapter titles read as
// their own Chinese titles; other prose is filler, for judging the page's look, not its sense.
import { IN_PRACTICE, TOPICS } from './galleryBooks.mjs';

const TITLES = new Map([
  ...TOPICS.map(([english, chinese]) => [english, chinese]),
  ...TOPICS.map(([english, chinese]) => [english + IN_PRACTICE[0], chinese + IN_PRACTICE[1]]),
]);
const PROSE = [
  '閱讀一本專業書籍，最難的往往不是生字，而是作者在段落之間默默建立的推理。',
  '每一章先提出問題，再整理前人的研究，最後說明這些發現如何改變我們對這門學科的理解。',
  '研究者從可重複的觀察出發，提出可以檢驗的假設，並以實驗或長期追蹤的資料加以驗證。',
  '圖表把數字之間的關係攤在眼前，但讀者仍需回到正文，才能知道作者想用它說明什麼。',
  '本節回顧三個經典實驗，說明它們的設計、限制，以及後來的研究如何修正最初的結論。',
  '這些概念彼此牽連：理解其中一個，往往就能順著線索讀懂其餘的部分。',
  '作者提醒讀者，單一研究的結果不足以下定論，必須與其他證據互相核對。',
  '在實務上，這套方法已用於教育、醫療與公共政策，並持續接受新資料的檢驗。',
  '本章最後整理重要名詞與延伸閱讀，方便讀者複習，也為下一章的討論做好準備。',
  '我們可以把學習想成一連串的重新建構：每一次回想，都讓知識與經驗更緊密地連結。',
];

const HEADINGS = [
  '研究方法與證據',
  '記憶如何形成',
  '觀察、假設與實驗',
  '學科的歷史與發展',
  '知覺與注意力',
  '情緒與動機',
  '社會情境中的行為',
  '發展的各個階段',
  '學習的原理',
  '本章回顧',
];

function hash(text) {
  let value = 2166136261;
  for (const character of text) value = Math.imul(value ^ character.codePointAt(0), 16777619) >>> 0;
  return value;
}

/** Prose of about `length` characters, starting at the sentence `start`, ending on a full sentence. */
function prose(start, length) {
  let text = '';
  for (let index = start; text.length < length; index += 1) text += PROSE[index % PROSE.length];
  return text;
}

/** Renders `text` for the stand-in translation service (its target language aside: the gallery reads Chinese). */
export function galleryTranslate(text) {
  const source = text.replace(/\s+/g, ' ').trim();
  const seed = hash(source);
  const figure = /^(fig(?:ure)?\.?|table)\s*(\d+(?:[.-]\d+)*)/i.exec(source);
  if (figure) return `${/^table/i.test(figure[1]) ? '表' : '圖'} ${figure[2]}　${PROSE[seed % PROSE.length]}`;
  const numbered = /^(\d+(?:\.\d+)*)\.?\s+(.*)$/.exec(source);
  const title = numbered ? numbered[2] : source;
  if (source.length <= 60 && !/[.!]$/.test(source)) {
    const heading = TITLES.get(title) ?? HEADINGS[seed % HEADINGS.length];
    return numbered ? `${numbered[1]}　${heading}` : heading;
  }
  return prose(seed % PROSE.length, Math.max(20, Math.round(source.length * 0.45)));
}
