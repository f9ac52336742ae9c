import { Flow, PROSE } from './pageFixtures';
import type { PageSpec, TextSpec } from './pdfFixtures';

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
