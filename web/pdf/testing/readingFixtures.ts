import { Flow, PROSE } from './pageFixtures';
import { textWidth, type PageSpec, type TextSpec } from './pdfFixtures';

/**
 * Pages as real books and papers set them, each showing one thing the line, paragraph and
 * triage steps must read right. Positions are from the top-left in points, as in `buildPdf`.
 */

const CJK_PROSE = [
  '心臟有四個腔室，它們一起把血液送到全身。每個腔室都有自己的壁、瓣膜和節律，臨床醫師要學會在床邊辨認它們，並且知道每一個聲音代表什麼。',
  '瓣膜依次關閉時發出的聲音可以用聽診器聽到，受過訓練的耳朵能分辨健康的節律和需要進一步檢查的節律，這是每位醫師的基本功。',
  '本章其餘的內容都建立在這兩個想法之上，因此在繼續閱讀關於壓力、容積和心跳調節的各節之前，值得把它們仔細讀兩遍。',
];

/** A clean two-column page of prose under a full-width title. */
export async function cleanTwoColumnPage(): Promise<PageSpec> {
  const title: TextSpec = { text: 'Pressure and Volume in the Working Heart of Healthy Adults', x: 60, y: 70, size: 16 };
  const left = new Flow(100, 60, 220);
  const right = new Flow(100, 315, 220);
  for (const text of PROSE) await left.paragraph(text);
  for (const text of [...PROSE].reverse()) await right.paragraph(text);
  return { texts: [title, ...left.texts, ...right.texts] };
}

/** A clean page of horizontal Chinese prose, 12 on 18 points, with a paragraph gap. */
export function cleanCjkPage(): PageSpec {
  const texts: TextSpec[] = [];
  let y = 100;
  for (const paragraph of CJK_PROSE) {
    const chars = [...paragraph];
    for (let start = 0; start < chars.length; start += 24) {
      texts.push({ text: chars.slice(start, start + 24).join(''), x: 60, y, size: 12, cjk: true });
      y += 18;
    }
    y += 12;
  }
  return { texts };
}

/** A page whose second item has a text matrix too large for a number: pdf.js gives it no finite position. */
export function damagedItemPage(): PageSpec {
  const huge = '9'.repeat(400);
  return {
    texts: [
      { text: 'The first line reads as usual.', x: 60, y: 100 },
      { text: '壞', x: 0, y: 0, rawMatrix: `${huge} 0 0 ${huge} ${huge} ${huge}` },
      { text: 'The second line reads as usual.', x: 60, y: 112 },
    ],
  };
}

/** A column of a paper whose lines carry subscripts and a superscript, with a margin note beside it. */
export async function subscriptPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  const rows = [
    ['the outer loop runs over x', 'i', 'for each value'],
    ['of a different loop, and the inner', 'j', 'loop'],
    ['of the kernel counts the terms n', '2', 'again'],
    ['before the sum is written back to y', 'k', 'once'],
  ];
  for (const [row, [body, script, tail]] of rows.entries()) {
    const y = 100 + row * 12;
    const scriptX = 60 + (await textWidth(body, 10)) + 0.5;
    texts.push(
      { text: body, x: 60, y, size: 10 },
      { text: script, x: scriptX, y: row === 2 ? y - 4 : y + 3, size: 7 },
      { text: tail, x: scriptX + (await textWidth(script, 7)) + 3, y, size: 10 },
    );
  }
  texts.push({ text: 'Margin note', x: 260, y: 113, size: 7 }, { text: 'on loops', x: 260, y: 121, size: 7 });
  return { texts };
}

/** Japanese set with larger punctuation, and an English line with one word set larger. */
export function mixedSizePage(): PageSpec {
  const texts: TextSpec[] = [];
  const rows = [
    ['日本語の文章', '、', '大きな句読点'],
    ['を含む行です', '。', '次の行も同じ'],
    ['ように組まれ', '、', '最後に終わる'],
  ];
  rows.forEach(([head, mark, tail], row) => {
    const y = 100 + row * 12;
    texts.push(
      { text: head, x: 60, y, size: 10, cjk: true },
      { text: mark, x: 120, y, size: 16, cjk: true },
      { text: tail, x: 136, y, size: 10, cjk: true },
    );
  });
  texts.push(
    { text: 'It is legally', x: 60, y: 160, size: 10 },
    { text: 'necessary', x: 118, y: 160, size: 22 },
    { text: 'to enter the building', x: 222, y: 160, size: 10 },
    { text: 'with a badge on every visit to the site.', x: 60, y: 172, size: 10 },
  );
  return { texts };
}

/** Two columns of vertical Japanese: the right one is read first, each from top to bottom. */
export function verticalCjkPage(): PageSpec {
  return {
    texts: [
      { text: '縦書きの文章は', x: 400, y: 100, size: 12, vertical: true },
      { text: '右から左へ読む', x: 380, y: 100, size: 12, vertical: true },
    ],
  };
}

/** A Hebrew line set word by word (each drawn in visual order), with a year inside it. */
export function rightToLeftPage(): PageSpec {
  const visual = (word: string) => [...word].reverse().join('');
  const words = ['שלום', 'עולם', '2024', 'יפה'];
  let right = 400;
  const texts: TextSpec[] = words.map((word) => {
    const width = [...word].length * 12;
    const spec = { text: /\d/u.test(word) ? word : visual(word), x: right - width, y: 100, size: 12, cjk: true };
    right -= width + 6;
    return spec;
  });
  return { texts };
}

/** A heading set in fake bold: each word drawn twice, 0.4 points apart. */
export function fakeBoldPage(): PageSpec {
  const texts: TextSpec[] = [];
  for (const [word, x] of [['HOW', 60], ['BIG', 90], ['MEDIA', 115]] as const) {
    texts.push({ text: word, x, y: 100, size: 10 }, { text: word, x: x + 0.4, y: 100.2, size: 10 });
  }
  texts.push({ text: 'Every copy is drawn twice.', x: 60, y: 112, size: 10 });
  return { texts };
}

/** Two paragraphs of double-spaced prose, 12 points on 22, the second indented. */
export async function doubleSpacedPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [];
  let y = 100;
  for (const [index, text] of [PROSE[0] + ' ' + PROSE[1], PROSE[2] + ' ' + PROSE[3]].entries()) {
    const flow = new Flow(0, 72, 450);
    await flow.paragraph(text, { size: 12, indent: index === 0 ? 0 : 36 });
    for (const line of flow.texts) {
      texts.push({ ...line, y });
      y += 22;
    }
  }
  return { texts };
}

/** The first page of a two-column paper: title, authors, abstract, numbered headings. */
export async function paperFirstPage(): Promise<PageSpec> {
  const texts: TextSpec[] = [
    { text: 'Loop Tiling for Small Caches', x: 150, y: 70, size: 18 },
    { text: 'Ada Byron 1, Alan Kay 2', x: 220, y: 95, size: 10 },
    { text: '1 Analytical Engines', x: 120, y: 108, size: 9 },
    { text: '2 Parc 3', x: 350, y: 108, size: 9 },
  ];
  const left = new Flow(130, 60, 220);
  left.line('Abstract', { size: 11 });
  await left.paragraph(`${PROSE[0]} ${PROSE[1]}`, { size: 9 });
  left.line('1 Introduction', { size: 11 });
  left.line('1.1 Scope', { size: 11 });
  const right = new Flow(130, 315, 220);
  for (const heading of ['2 Model', '2.1 Caches', '2.2 Tiles', '3 Method', '3.1 Setup', '4 Results', '5 Summary']) {
    right.line(heading, { size: 11 });
  }
  return { texts: [...texts, ...left.texts, ...right.texts] };
}

/** A chapter opener whose "Chapter Outline" stands in a tinted panel beside the introduction. */
export async function textPanelPage(): Promise<PageSpec> {
  const panel = new Flow(120, 70, 200);
  panel.line('Chapter Outline', { size: 12 });
  for (const entry of ['1.1 What Is Psychology?', '1.2 History of Psychology', '1.3 Contemporary Psychology', '1.4 Careers in Psychology']) {
    panel.line(entry);
  }
  const body = new Flow(260, 60, 475);
  body.line('INTRODUCTION', { size: 12 });
  await body.paragraph(`${PROSE[0]} ${PROSE[1]}`);
  return {
    boxes: [{ x: 60, y: 110, width: 230, height: 90 }],
    texts: [{ text: '1 Introduction to the Heart', x: 60, y: 80, size: 20 }, ...panel.texts, ...body.texts],
  };
}

/** A 25-page set of drawings, each sheet with twelve labels in capitals. */
export function drawingSetPages(): PageSpec[] {
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  return Array.from({ length: 25 }, (_, sheet) => ({
    texts: Array.from({ length: 12 }, (_, label) => ({
      text: `VIEW ${letters[sheet]}${letters[label]} DETAIL`,
      x: 60 + (label % 3) * 170,
      y: 100 + Math.floor(label / 3) * 180,
      size: 9,
    })),
  }));
}
