// A single-column report (article class): a title block, a table with its caption and a long
// numbered listing that runs across a page break.
import { list, listing, par, raw, section, table } from '../markup.mjs';
import { attribution } from './source.mjs';

const title = 'Careers in Psychology';
const author = 'Quillmere Reading Laboratory';
const date = 'January 2026';

const listingTextsCode = String.raw`
function listingTexts(
  lines: readonly PageTextLine[],
): Map<number, string | null> {
  const texts = new Map<number, string | null>();
  let start = 0;
  while (start < lines.length) {
    if (!lines[start].preformatted) {
      start += 1;
      continue;
    }
    let end = start;
    while (end < lines.length && lines[end].preformatted) end += 1;
    // Rows: a line, or a number alone and the code beside it on its baseline.
    const rows: Array<{
      index: number;
      number?: number;
      text: string;
      left: number;
      width: number;
    }> = [];
    for (let i = start; i < end; i += 1) {
      const line = lines[i];
      const match = LINE_NUMBER.exec(line.text);
      const next = lines[i + 1];
      if (
        match &&
        match[0].length === line.text.length &&
        i + 1 < end &&
        sameRow(line, next) &&
        !LINE_NUMBER.test(next.text)
      ) {
        texts.set(i, null);
        rows.push({
          index: i + 1,
          number: Number(match[1]),
          text: next.text,
          left: next.reading.left,
          width: next.characterWidth,
        });
        i += 1;
        continue;
      }
      rows.push({
        index: i,
        number: match ? Number(match[1]) : undefined,
        text: line.text,
        left: line.reading.left,
        width: line.characterWidth,
      });
    }
    const numbered = rows
      .filter((row) => row.number !== undefined)
      .map((row) => row.number!);
    const isNumbered =
      numbered.length >= NUMBERED_LISTING_SHARE * rows.length &&
      numbered.every((value, i) => i === 0 || value > numbered[i - 1]);
    const code = rows.map((row) => {
      const match =
        isNumbered && row.text === lines[row.index].text
          ? LINE_NUMBER.exec(row.text)
          : null;
      const text = match ? row.text.slice(match[0].length) : row.text;
      const shift = match ? match[0].length * row.width : 0;
      return { ...row, text, left: row.left + shift };
    });
    const lefts = code
      .filter((row) => row.text.trim() !== '')
      .map((row) => row.left);
    const edge = lefts.length > 0 ? Math.min(...lefts) : 0;
    for (const row of code) {
      const indent =
        row.width > 0
          ? Math.max(0, Math.round((row.left - edge) / row.width))
          : 0;
      // A numbered row with no code is a blank line of the listing.
      const blank = row.text.trim() === '';
      texts.set(row.index, blank ? ' ' : ' '.repeat(indent) + row.text);
    }
    start = end;
  }
  return texts;
}`;

export const report = {
  name: 'report',
  description: 'a single-column report (article class) with a table and a listing across a page',
  numbering: {
    listingWidth: 80,
    footnoteMark: (n) => String(n),
    heading(level, text, counters) {
      if (level === 'section') {
        const n = (counters.get('section') ?? 0) + 1;
        counters.set('section', n);
        return { text: `${n} ${text}` };
      }
      return { text };
    },
    caption: (kind, n, text) => `${{ figure: 'Figure', table: 'Table', listing: 'Listing' }[kind]} ${n}: ${text}`,
  },
  preamble: String.raw`\documentclass[11pt,a4paper]{article}
\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage{textcomp}
\usepackage{booktabs}
\usepackage{listings}
\input{glyphtounicode}
\pdfgentounicode=1
\lstset{basicstyle=\ttfamily\scriptsize,numbers=left,numberstyle=\tiny,numbersep=8pt,columns=fullflexible,keepspaces=true,upquote=true,xleftmargin=0.5em}
`,
  blocks: [
    raw(`\\title{${title}}\n\\author{${author}}\n\\date{${date}}\n\\maketitle\n\n`, [
      { kind: 'title', text: title },
      { kind: 'author', text: author },
      { kind: 'date', text: date },
    ]),
    section('section', 'Doctoral Degrees'),
    par(
      'Psychologists can work in many different places doing many different things. In general, anyone wishing to continue a career in psychology at a 4-year institution of higher education will have to earn a doctoral degree in psychology for some specialties and at least a master’s degree for others. In most areas of psychology, this means earning a PhD in a relevant area of psychology. Literally, PhD refers to a doctor of philosophy degree, but here, philosophy does not refer to the field of philosophy per se. Rather, philosophy in this context refers to many different disciplinary perspectives that would be housed in a traditional college of liberal arts and sciences.',
    ),
    par(
      'The requirements to earn a PhD vary from country to country and even from school to school, but usually, individuals earning this degree must complete a dissertation. A dissertation is essentially a long research paper or bundled published articles describing research that was conducted as a part of the candidate’s doctoral training. In the United States, a dissertation generally has to be defended before a committee of expert reviewers before the degree is conferred.',
    ),
    par(
      'Once someone earns a PhD, they may seek a faculty appointment at a college or university. Being on the faculty of a college or university often involves dividing time between teaching, research, and service to the institution and profession. The amount of time spent on each of these primary responsibilities varies dramatically from school to school, and it is not uncommon for faculty to move from place to place in search of the best personal fit among various academic environments. Table 1 gathers the careers that this report names for each degree.',
    ),
    table(
      'Degrees in psychology and the careers named for them in this report.',
      'lll',
      [
        ['Degree', 'Typical length', 'Careers named'],
        ['PhD', '5–6 years', 'faculty, research, clinical practice'],
        ['PsyD', '4–6 years', 'clinical practice'],
        ['Master’s degree', '2 years', 'counseling, school psychology'],
        ['Bachelor’s degree', '4 years', 'case management, sales, teaching'],
      ],
      'h',
    ),
    section('section', 'Other Careers in Academic Settings'),
    par(
      'Often times, schools offer more courses in psychology than their full-time faculty can teach. In these cases, it is not uncommon to bring in an adjunct faculty member or instructor. Adjunct faculty members and instructors usually have an advanced degree in psychology, but they often have primary careers outside of academia and serve in this role as a secondary job. Alternatively, they may not hold the doctoral degree required by most 4-year institutions and use these opportunities to gain experience in teaching. Furthermore, many 2-year colleges and schools need faculty to teach their courses in psychology. In general, many of the people who pursue careers at these institutions have master’s degrees in psychology, although some PhDs make careers at these institutions as well.',
    ),
    par(
      'Some people earning PhDs may enjoy research in an academic setting. However, they may not be interested in teaching. These individuals might take on faculty positions that are exclusively devoted to conducting research. This type of position would be more likely an option at large, research-focused universities.',
    ),
    par(
      'In some areas in psychology, it is common for individuals who have recently earned their PhD to seek out positions in postdoctoral training programs that are available before going on to serve as faculty. In most cases, young scientists will complete one or two postdoctoral programs before applying for a full-time faculty position. Postdoctoral training programs allow young scientists to further develop their research programs and broaden their research skills under the supervision of other professionals in the field.',
    ),
    section('section', 'Reading a Listing'),
    par(
      'A report like this one is read back into text line by line. Lines set in a monospaced face form a listing, which keeps its lines and their indentation; Listing 1 is the function that finds them. It does three things:',
    ),
    list('itemize', [
      'it gathers the runs of lines set in a monospaced face;',
      'it pairs a line number drawn apart from its code with the code beside it;',
      'it strips the numbers when most lines start with a number that rises down the listing.',
    ]),
    listing(listingTextsCode, 'The lines of a page’s listings.'),
    par(
      'A listing that runs across a page break is one listing: its second half continues the first, and no line may be lost at the break.',
    ),
    section('section', 'Career Options Outside of Academic Settings'),
    par(
      'Individuals who wish to become practicing clinical psychologists have another option for earning a doctoral degree, which is known as a PsyD. A PsyD is a doctor of psychology degree that is increasingly popular among individuals interested in pursuing careers in clinical psychology. PsyD programs generally place less emphasis on research-oriented skills and focus more on application of psychological principles in the clinical context (Norcross & Castle, 2002).',
    ),
    par(
      'Regardless of whether earning a PhD or PsyD, in most states, an individual wishing to practice as a licensed clinical or counseling psychologist may complete postdoctoral work under the supervision of a licensed psychologist. Within the last few years, however, several states have begun to remove this requirement, which would allow people to get an earlier start in their careers (Munsey, 2009). After an individual has met the state requirements, their credentials are evaluated to determine whether they can sit for the licensure exam. Only individuals that pass this exam can call themselves licensed clinical or counseling psychologists (Norcross, n.d.). Licensed clinical or counseling psychologists can then work in a number of settings, ranging from private clinical practice to hospital settings.',
    ),
    par(
      'While earning a doctoral degree in psychology is a lengthy process, usually taking between 5–6 years of graduate study (DeAngelis, 2010), there are a number of careers that can be attained with a master’s degree in psychology. People who wish to provide psychotherapy can become licensed to serve as various types of professional counselors (Hoffman, 2012). Relevant master’s degrees are also sufficient for individuals seeking careers as school psychologists (National Association of School Psychologists, n.d.), in some capacities related to sport psychology (American Psychological Association, 2014), or as consultants in various industrial settings (Landers, 2011, June 14).',
    ),
    section('section', 'Summary'),
    par(
      'Generally, academic careers in psychology require doctoral degrees. However, there are a number of nonacademic career options for people who have master’s degrees in psychology. While people with bachelor’s degrees in psychology have more limited psychology-related career options, the skills acquired as a function of an undergraduate education in psychology are useful in a variety of work contexts.',
    ),
    par(attribution),
  ],
};
