// Typesets two small, realistic PDFs with chromium and writes them to
// web/pdf/testing/fixtures/ (committed; tests never need a browser):
// - realistic-book.pdf: a title page, a printed contents page, two chapters with numbered
//   headings, running heads, folios, a figure with its caption, footnotes, a sentence that
//   runs across a page break with a hyphen, a table, and a bibliography; with an outline
//   built from the headings and the HTML title as the document title.
// - cjk-page.pdf: one page of Traditional Chinese prose with a heading.
// Run: node tools/pdf-fixtures/make-realistic-pdfs.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM, printToPdfArgs } from '../chromium.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const outputDir = join(root, 'web', 'pdf', 'testing', 'fixtures');

const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const STYLE = `
@page { size: A4; margin: 0; }
html, body { margin: 0; padding: 0; }
body { font-family: 'DejaVu Serif', 'Liberation Serif', serif; font-size: 10.5pt; line-height: 1.45; color: #111; }
.page { position: relative; width: 210mm; height: 297mm; box-sizing: border-box; padding: 24mm 24mm 26mm; page-break-after: always; overflow: hidden; }
.page:last-child { page-break-after: auto; }
.head { position: absolute; top: 11mm; left: 24mm; right: 24mm; font-size: 8pt; letter-spacing: 0.08em; text-align: center; }
.folio { position: absolute; bottom: 10mm; left: 0; right: 0; font-size: 8pt; text-align: center; }
.notes { position: absolute; bottom: 17mm; left: 24mm; right: 24mm; font-size: 7.5pt; line-height: 1.3; border-top: 0.4pt solid #555; padding-top: 1.5mm; }
p { margin: 0; text-align: justify; text-indent: 1.5em; }
p.first { text-indent: 0; }
h1 { font-size: 20pt; margin: 14mm 0 8mm; font-weight: normal; }
h2 { font-size: 13pt; margin: 6mm 0 3mm; }
.label { font-size: 10.5pt; letter-spacing: 0.1em; margin-top: 20mm; }
.figure { margin: 5mm 0; }
.figure .art { height: 45mm; background: linear-gradient(135deg, #bcc8d6, #6b7f99); }
.caption { font-size: 9pt; margin-top: 2mm; }
.toc div { display: flex; justify-content: space-between; margin: 1.5mm 0; }
.toc .sub { padding-left: 6mm; }
table { border-collapse: collapse; width: 100%; font-size: 9pt; margin: 2mm 0 5mm; }
td, th { border-bottom: 0.4pt solid #777; padding: 1mm 2mm; text-align: left; }
.bib p { text-indent: -1.5em; padding-left: 1.5em; font-size: 9pt; margin-bottom: 1.5mm; }
.title { text-align: center; padding-top: 70mm; }
.title h1 { font-size: 28pt; margin: 0 0 6mm; }
`;

const paragraphs = {
  heart: [
    'The heart is a muscular pump about the size of a closed fist. It lies in the middle of the chest, behind the breastbone, and it beats some seventy times a minute for the whole of a life. Each beat moves blood through two circuits at once: one through the lungs, where the blood takes up oxygen, and one through the rest of the body, where the oxygen is given up to the tissues that need it.',
    'Four chambers share this work. The two upper chambers, the atria, receive blood as it returns to the heart; the two lower chambers, the ventricles, push it out again. Valves between the chambers keep the blood moving in one direction only, and the sounds that they make as they close are the familiar rhythm that a doctor hears through a stethoscope.',
    'The wall of the left ventricle is much thicker than that of the right, because it must drive blood all the way around the body rather than only through the lungs. A thickened wall can also be a sign of disease, when the heart has worked against a high pressure for many years, and much of clinical cardiology rests on telling the two apart.',
  ],
  pressure: [
    'Blood pressure is the force that the blood exerts on the walls of the arteries. It rises with each contraction of the ventricles and falls as they relax, and the two figures that a clinician records are the peak and the trough of that wave. Neither figure alone tells the whole story, but together they describe the load that the heart works against.',
    'Volume matters as much as pressure. The amount of blood that the left ventricle ejects with each beat, the stroke volume, depends on how well the chamber fills, how strongly it contracts and how hard it must push. When one of these changes, the others adjust, and the balance between them is what keeps the circulation steady from one minute to the next.',
  ],
  rhythm: [
    'Every beat begins with an electrical signal that starts in a small group of cells in the wall of the right atrium. The signal spreads across both atria, pauses briefly at the junction with the ventricles, and then runs quickly down specialised fibres so that the ventricles contract together and from the bottom upwards.',
    'Disorders of rhythm are common and range from the harmless to the fatal. Some arise when the starting cells fire too fast or too slowly; others when the signal takes a wrong path or is blocked on the way. The electrocardiogram¹ records the signal from the surface of the body and remains the first test for most of them.',
  ],
};

const references = [
  'Braunwald E, Zipes DP, Libby P. Heart Disease: A Textbook of Cardiovascular Medicine. 6th ed. Philadelphia: Saunders; 2001.',
  'Guyton AC, Hall JE. Textbook of Medical Physiology. 10th ed. Philadelphia: Saunders; 2000.',
  'Katz AM. Physiology of the Heart. 3rd ed. Philadelphia: Lippincott; 2001.',
  'Opie LH. The Heart: Physiology, from Cell to Circulation. 3rd ed. Philadelphia: Lippincott-Raven; 1998.',
  'Levick JR. An Introduction to Cardiovascular Physiology. 4th ed. London: Arnold; 2003.',
  'Berne RM, Levy MN. Cardiovascular Physiology. 8th ed. St Louis: Mosby; 2001.',
  'Mohrman DE, Heller LJ. Cardiovascular Physiology. 5th ed. New York: McGraw-Hill; 2003.',
  'Lilly LS, editor. Pathophysiology of Heart Disease. 3rd ed. Philadelphia: Lippincott; 2003.',
  'Smith J, Jones K. Pressure and volume in the failing heart. Circulation 2002;105(4):512–518.',
  'Brown A, White B, Green C. Rhythm disorders in older adults. Heart 2004;90(2):130–136.',
  'Taylor R, Evans P. The stroke volume in health. J Physiol 2001;530:201–210.',
  'Walker D, Hughes M. Valve sounds revisited. Lancet 2003;361(9355):1237–1240.',
  'Clark S, Lewis T. Left ventricular wall thickness and outcome. N Engl J Med 2000;342:1–8.',
  'Hall G, Young F. Conduction of the cardiac impulse. Cardiovasc Res 2002;54:204–216.',
];

const page = (inner, { head, folio } = {}) =>
  `<section class="page">${head ? `<div class="head">${escape(head)}</div>` : ''}${inner}${folio ? `<div class="folio">${folio}</div>` : ''}</section>`;
const prose = (texts) => texts.map((t, i) => `<p${i === 0 ? ' class="first"' : ''}>${escape(t)}</p>`).join('');

const book = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Foundations of Cardiology</title><style>${STYLE}</style></head><body>
${page(`<div class="title"><h1 style="font-size:28pt">Foundations of Cardiology</h1><div>A short course for students</div><div style="margin-top:40mm">Second edition</div></div>`)}
${page(`<div style="font-size:16pt;margin:10mm 0 8mm">Contents</div><div class="toc">
<div><span>1 The Heart at Work</span><span>3</span></div>
<div class="sub"><span>1.1 Pressure and Volume</span><span>4</span></div>
<div><span>2 Rhythm</span><span>5</span></div>
<div><span>References</span><span>6</span></div></div>`, { folio: 'ii' })}
${page(`<div class="label">CHAPTER 1</div><h1>1 The Heart at Work</h1>${prose(paragraphs.heart.slice(0, 2))}
<div class="figure"><div class="art"></div><div class="caption">Figure 1.1 The four chambers of the heart and the direction of blood flow through them.</div></div>
<p>${escape(paragraphs.heart[2])} The thickness of the wall is measured by ultrasound, and the clinician compares it with the values expected for the patient’s age and size before deciding on any further treat-</p>
`, { head: 'THE HEART AT WORK', folio: '3' })}
${page(`<p class="first">ment or test that the patient may need.</p><h2>1.1 Pressure and Volume</h2>${prose(paragraphs.pressure)}
<div class="caption" style="margin-top:5mm">Table 1.1 Typical values at rest in healthy adults</div>
<table><tr><th>Measure</th><th>Value</th><th>Unit</th></tr><tr><td>Heart rate</td><td>70</td><td>beats/min</td></tr><tr><td>Stroke volume</td><td>70</td><td>mL</td></tr><tr><td>Cardiac output</td><td>4.9</td><td>L/min</td></tr></table>
<p class="first">${escape('These values vary widely between people and with posture, temperature and the time of day, so they are a guide rather than a rule for the individual patient.')}</p>`, { head: 'THE HEART AT WORK', folio: '4' })}
${page(`<div class="label">CHAPTER 2</div><h1>2 Rhythm</h1>${prose(paragraphs.rhythm)}
<div class="notes">1 The sinoatrial node; its rate is set by the autonomic nervous system.</div>`, { head: 'RHYTHM', folio: '5' })}
${page(`<h1 style="margin-top:4mm">References</h1><div class="bib">${references.map((r, i) => `<p>${i + 1}. ${escape(r)}</p>`).join('')}</div>`, { head: 'REFERENCES', folio: '6' })}
</body></html>`;

const cjk = `<!doctype html><html lang="zh-Hant"><head><meta charset="utf-8"><title>心臟的構造</title><style>${STYLE}
body { font-family: 'Droid Sans Fallback', sans-serif; } p { text-align: left; }</style></head><body>
${page(`<h1>第一章 心臟的構造</h1>${prose([
  '心臟是一個肌肉組成的幫浦，大小約如握緊的拳頭。它位於胸腔中央、胸骨的後方，一生之中每分鐘跳動約七十次。每一次跳動同時推動血液流經兩個循環：一個經過肺臟，讓血液帶走氧氣；另一個經過全身，把氧氣交給需要它的組織。',
  '四個腔室分擔這項工作。上方的兩個心房接收回流的血液，下方的兩個心室再把血液送出去。腔室之間的瓣膜讓血液只朝一個方向流動，瓣膜關閉時的聲音，就是醫師用聽診器聽到的熟悉節奏。',
])}`, { folio: '1' })}
</body></html>`;

const work = mkdtempSync(join(tmpdir(), 'quillmere-typeset-'));
try {
  for (const [name, html] of [['realistic-book', book], ['cjk-page', cjk]]) {
    const input = join(work, `${name}.html`);
    const output = join(outputDir, `${name}.pdf`);
    writeFileSync(input, html);
    execFileSync(CHROMIUM, printToPdfArgs({ htmlPath: input, pdfPath: output, profileDir: join(work, 'profile') }), {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    console.log(`wrote ${output} (${readFileSync(output).length} bytes)`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
