// The gallery's own sources, written into its work folder: a long book of thirty chapters with an
// outline (a reader's own PDF, for the file choice, the chapter run and a long contents rail), a
// small EPUB book and a subtitle file for the local sources.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import '../../tools/stand-in/typescript-hooks.mjs';

const { addDocumentStructure } = await import('../../web/pdf/testing/outlineFixtures.ts');
const { buildBook } = await import('../../web/sources/epub/testing/epubFixtures.ts');

/** The long book's chapter topics, with the Chinese a translation would give them. */
export const TOPICS = [
  ['Research Methods', '研究方法'],
  ['The Biology of Behaviour', '行為的生物基礎'],
  ['Sensation and Perception', '感覺與知覺'],
  ['States of Consciousness', '意識狀態'],
  ['Learning', '學習'],
  ['Thinking and Intelligence', '思考與智力'],
  ['Memory', '記憶'],
  ['Lifespan Development', '畢生發展'],
  ['Motivation and Emotion', '動機與情緒'],
  ['Personality', '人格'],
  ['Social Psychology', '社會心理學'],
  ['Industrial and Organisational Psychology', '工業與組織心理學'],
  ['Stress, Lifestyle and Health', '壓力、生活型態與健康'],
  ['Psychological Disorders', '心理疾患'],
  ['Therapy and Treatment', '治療與處遇'],
];

/** The second round of topics is titled as their practice. */
export const IN_PRACTICE = [' in Practice', '的實務'];

const PARAGRAPHS = [
  'Every chapter of this book opens with a question that researchers asked long before they had the tools to answer it. We follow how the question was sharpened, which observations mattered, and why some early answers had to be abandoned.',
  'A careful reader checks each claim against the evidence given for it. Where a study is cited, the text names its method, the size of its sample and the limits its authors admitted, so that the finding can be weighed rather than merely remembered.',
  'The sections that follow build on one another. Terms introduced here return in later chapters, and the summary at the end of the chapter gathers them with the pages where they were first explained.',
];

/** Breaks `text` into lines of `font` at `size` no wider than `width` points. */
function wrap(text, font, size, width) {
  const lines = [''];
  for (const word of text.split(' ')) {
    const candidate = lines.at(-1) === '' ? word : `${lines.at(-1)} ${word}`;
    if (lines.at(-1) !== '' && font.widthOfTextAtSize(candidate, size) > width) lines.push(word);
    else lines[lines.length - 1] = candidate;
  }
  return lines;
}

/** Thirty chapters of two pages each, their titles in the outline. */
export async function writeLongBook(folder) {
  const chapters = Array.from({ length: 30 }, (_, index) => `${index + 1}. ${TOPICS[index % TOPICS.length][0]}${index >= TOPICS.length ? IN_PRACTICE[0] : ''}`);
  const document = await PDFDocument.create();
  const font = await document.embedFont(StandardFonts.TimesRoman);
  const bold = await document.embedFont(StandardFonts.TimesRomanBold);
  document.setTitle('Foundations of Psychology');
  let folio = 0;
  const page = (heading) => {
    const sheet = document.addPage([595, 842]);
    let y = 842 - 90;
    if (heading) {
      sheet.drawText(heading, { x: 78, y: 842 - 130, size: 22, font: bold });
      y = 842 - 180;
    }
    for (const paragraph of [...PARAGRAPHS, ...(heading ? [] : PARAGRAPHS)]) {
      for (const line of wrap(paragraph, font, 11, 440)) {
        sheet.drawText(line, { x: 78, y, size: 11, font });
        y -= 15;
      }
      y -= 10;
    }
    folio += 1;
    sheet.drawText(String(folio), { x: 292, y: 40, size: 9, font });
  };
  for (const title of chapters) {
    page(title);
    page();
  }
  const withOutline = await addDocumentStructure(await document.save(), { outline: chapters.map((title, index) => ({ title, page: index * 2 })) });
  const file = join(folder, 'foundations-of-psychology.pdf');
  writeFileSync(file, withOutline);
  return file;
}

/** An EPUB of two short chapters in Traditional Chinese. */
export function writeEpub(folder) {
  const chapter = (title, paragraphs) => `<h1>${title}</h1>${paragraphs.map((text) => `<p>${text}</p>`).join('')}`;
  const bytes = buildBook({
    title: '散步的哲學',
    chapters: [
      {
        href: 'one.xhtml',
        title: '第一章　出門',
        body: chapter('第一章　出門', [
          '清晨的街道還沒有醒來，只有麵包店的燈亮著。走路的人不必趕路，只要留意腳下的聲音與身邊的風。',
          '哲學家說，散步讓思考找到自己的節奏；一步一步，念頭也慢慢排好了順序。',
          '我們常以為要坐在書桌前才能想清楚，其實很多答案是在路上遇見的。',
        ]),
      },
      {
        href: 'two.xhtml',
        title: '第二章　回家',
        body: chapter('第二章　回家', [
          '回程時天色已亮，同一條街換了一副面孔。熟悉的轉角，因為換了方向而顯得陌生。',
          '把看見的記下來，是散步的第二段路：文字讓經驗有了可以回頭查看的形狀。',
        ]),
      },
    ],
  });
  const file = join(folder, 'walking.epub');
  writeFileSync(file, bytes);
  return file;
}

/** A subtitle file of a short lecture. */
export function writeSubtitles(folder) {
  const cues = [
    '各位同學好，今天我們談記憶的重新建構。',
    '每一次回想，大腦都會把片段重新組合。',
    'Each time we recall an event, we rebuild it from fragments.',
    '所以目擊證詞需要與其他證據互相核對。',
    '下一堂課，我們會看幾個經典的實驗。',
  ];
  const time = (seconds) => `00:00:${String(seconds).padStart(2, '0')},000`;
  const text = cues.map((cue, index) => `${index + 1}\n${time(index * 4)} --> ${time(index * 4 + 3)}\n${cue}\n`).join('\n');
  const file = join(folder, 'memory-lecture.srt');
  writeFileSync(file, text);
  return file;
}
