/**
 * Small saved pages of the shapes web articles take, each with the article's own text, so a test
 * can tell how much of the article an import kept and how much else came with it.
 */

export interface ArticlePage {
  name: string;
  html: string;
  /** The article's own text: what a reader of the page reads as the article. */
  article: string;
}

/** A fixed sequence of distinct sentences, so every page is the same on every run. */
function sentences(seed: number, count: number): string[] {
  const subjects = ['The harbour master', 'A ferry captain', 'The night clerk', 'Every fisherman', 'The old lighthouse', 'A visiting engineer', 'The tide table', 'Our correspondent'];
  const verbs = ['recorded', 'questioned', 'described', 'measured', 'remembered', 'explained', 'compared', 'repaired'];
  const objects = ['the northern breakwater', 'a storm in early spring', 'the price of diesel', 'the silted channel', 'a cargo of timber', 'the winter timetable', 'the broken crane', 'a list of moorings'];
  const endings = ['before dawn', 'with some care', 'for the council', 'during the long strike', 'after the flood', 'in plain words', 'without a map', 'for the first time'];
  return Array.from({ length: count }, (_, n) => {
    const k = seed * 7 + n;
    return `${subjects[k % 8]} ${verbs[(k >> 3) % 8]} ${objects[(k * 3) % 8]} ${endings[(k * 5 + seed) % 8]}, and the town took note of it.`;
  });
}

/** Paragraphs of `per` sentences each. */
function paragraphs(seed: number, count: number, per = 4): string[] {
  const all = sentences(seed, count * per);
  return Array.from({ length: count }, (_, n) => all.slice(n * per, n * per + per).join(' '));
}

const asParagraphs = (texts: readonly string[]) => texts.map((text) => `<p>${text}</p>`).join('\n');
const page = (title: string, body: string) => `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head><body>${body}</body></html>`;
const navigation = '<ul class="nav"><li><a href="/">Home</a></li><li><a href="/news">News</a></li><li><a href="/sport">Sport</a></li><li><a href="/contact">Contact</a></li></ul>';

const layoutArticle = paragraphs(1, 8);
const formArticle = paragraphs(2, 8);
const hiddenArticle = paragraphs(3, 6);
const hiddenExtra = paragraphs(4, 6);
const longArticle = paragraphs(5, 24);
const footer = sentences(6, 5).join(' ');
const normalArticle = paragraphs(7, 8);
const tableArticle = paragraphs(8, 3);
const tideRows = [
  ['Day', 'High water', 'Low water'],
  ...['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'].map((day, n) => [day, `0${6 + (n >> 1)}:${10 + n * 7}`, `1${2 + (n >> 1)}:${15 + n * 6}`]),
];

export const articlePages: ArticlePage[] = [
  {
    name: 'laid out in tables',
    html: page(
      'Harbour Notes',
      `<table width="100%" cellpadding="4"><tr><td colspan="2">${navigation}</td></tr>` +
        '<tr><td width="160" valign="top"><a href="/archive">Archive</a><br><a href="/links">Links</a></td>' +
        `<td valign="top"><table><tr><td><h1>Harbour Notes</h1>\n${asParagraphs(layoutArticle)}</td></tr></table></td></tr>` +
        '<tr><td colspan="2"><small>Copyright the Harbour Society</small></td></tr></table>',
    ),
    article: ['Harbour Notes', ...layoutArticle].join('\n\n'),
  },
  {
    name: 'body inside one form',
    html: page(
      'Council report',
      '<form method="post" action="/Default.aspx" id="aspnetForm"><input type="hidden" name="__VIEWSTATE" value="dDwxNTM4"><div id="header">' +
        `${navigation}<input type="text" name="q" value="Search"><button type="submit">Go</button></div><div id="main"><h1>Council report</h1>\n${asParagraphs(formArticle)}</div>` +
        '<div id="footer"><select name="lang"><option>English</option><option>Cymraeg</option></select></div></form>',
    ),
    article: ['Council report', ...formArticle].join('\n\n'),
  },
  {
    name: 'hidden nodes in the article',
    html: page(
      'Storm diary',
      `${navigation}<article><h1>Storm diary</h1>\n${asParagraphs(hiddenArticle.slice(0, 3))}` +
        `<div style="display: none">${asParagraphs(hiddenExtra.slice(0, 3))}</div>` +
        `<p hidden>${hiddenExtra[3]}</p><div style="visibility:hidden"><p>${hiddenExtra[4]}</p></div>` +
        `${asParagraphs(hiddenArticle.slice(3))}<p style="DISPLAY:NONE !important">${hiddenExtra[5]}</p></article>`,
    ),
    article: ['Storm diary', ...hiddenArticle].join('\n\n'),
  },
  {
    name: 'a short print footer beside a long article',
    html: page(
      'The long strike',
      `${navigation}<div class="story-extra"><h1>The long strike</h1>\n${asParagraphs(longArticle)}</div>` +
        `<div class="print-note"><p>${footer}</p></div>`,
    ),
    article: ['The long strike', ...longArticle].join('\n\n'),
  },
  {
    name: 'a data table in the article',
    html: page(
      'Tide times',
      `${navigation}<article><h1>Tide times</h1>\n${asParagraphs(tableArticle.slice(0, 2))}` +
        `<table><caption>Tides this week</caption><thead><tr>${tideRows[0].map((cell) => `<th>${cell}</th>`).join('')}</tr></thead>` +
        `<tbody>${tideRows.slice(1).map((row) => `<tr>${row.map((cell) => `<td>${cell}</td>`).join('')}</tr>`).join('')}</tbody></table>` +
        `${asParagraphs(tableArticle.slice(2))}</article>`,
    ),
    article: ['Tide times', ...tableArticle, 'Tides this week', ...tideRows.map((row) => row.join(' '))].join('\n\n'),
  },
  {
    name: 'an ordinary article',
    html: page('Ferry timetable', `${navigation}<main><article><h1>Ferry timetable</h1>\n${asParagraphs(normalArticle)}</article></main><footer>${navigation}</footer>`),
    article: ['Ferry timetable', ...normalArticle].join('\n\n'),
  },
];

/** The words of a text: runs of letters and digits. */
export function words(text: string): string[] {
  return text.match(/[\p{L}\p{N}]+/gu) ?? [];
}

/** The share of the article's word count that the imported text holds. */
export function wordShare(imported: string, article: string): number {
  return words(imported).length / words(article).length;
}

/** The share of the article's words (counted with repeats) that the imported text holds. */
export function articleRecall(imported: string, article: string): number {
  const held = new Map<string, number>();
  for (const word of words(imported)) held.set(word, (held.get(word) ?? 0) + 1);
  let found = 0;
  const expected = words(article);
  for (const word of expected) {
    const count = held.get(word) ?? 0;
    if (count > 0) {
      found += 1;
      held.set(word, count - 1);
    }
  }
  return found / expected.length;
}
