// A two-column conference paper (IEEEtran, conference mode): title block with three authors side
// by side, a permission note at the foot of the first column, abstract and index terms, footnotes,
// inline and display mathematics, a numbered code listing, a drawn figure with a caption, sections
// starting mid-column, references and a balanced last page.
import { em, figure, fn, listing, m, par, parWithDisplay, raw, section } from '../markup.mjs';
import { attribution } from './source.mjs';

const roman = ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X'];

const authors = [
  ['Ada Lindqvist', 'Department of Reading', 'Quillmere Laboratory', 'Leiden, Netherlands', 'ada@example.org'],
  ['Tomás Okafor', 'School of Typesetting', 'Harbour University', 'Porto, Portugal', 'tomas@example.org'],
  ['Mei-Ling Chow', 'Institute of Translation', 'Northfield College', 'Hsinchu, Taiwan', 'meiling@example.org'],
];

const title = 'Psychology as the Scientific Study of Mind and Behavior';
const permission =
  '© 2026 The authors. Permission to copy this paper is granted: it is a typesetting study whose body text is adapted from an openly licensed textbook (CC BY 4.0).';
const abstract =
  'Psychology is defined as the scientific study of mind and behavior. Students of psychology develop critical thinking skills, become familiar with the scientific method, and recognize the complexity of behavior.';
const keywords = 'psychology, scientific method, empiricism, structuralism, functionalism';

const texAuthor = ([name, ...lines]) =>
  `\\IEEEauthorblockN{${name}}\n\\IEEEauthorblockA{${lines
    .map((line, index) => (index < 2 ? `\\textit{${line}}` : line))
    .join(' \\\\\n')}}`;

const joinLinesCode = String.raw`
function joinLines(texts: readonly string[]): string {
  let whole: string | undefined;
  const wholeText = () => (whole ??= texts.join(' '));
  return texts.reduce((joined, text) => {
    if (joined === '') return text;
    if (HYPHENATED_END.test(joined) &&
        LOWER_CASE_START.test(text)) {
      return keepsLineEndHyphen(joined, text, wholeText)
        ? joined + text
        : joined.slice(0, -1) + text;
    }
    return CJK_END.test(joined) && CJK_START.test(text)
      ? joined + text
      : ${'`${joined} ${text}`'};
  }, '');
}`;

const roadDrawing = String.raw`\begin{tikzpicture}[box/.style={draw,rounded corners,minimum width=1.6cm,minimum height=0.7cm,font=\footnotesize},>=stealth]
\node[box] (items) at (0,0) {text items};
\node[box] (lines) at (3.1,0) {lines};
\node[box] (paragraphs) at (6.2,0) {paragraphs};
\draw[->] (items) -- node[above,font=\scriptsize] {baselines} (lines);
\draw[->] (lines) -- node[above,font=\scriptsize] {gaps} (paragraphs);
\draw[->,dashed] (paragraphs.south) -- ++(0,-0.5) -| node[pos=0.25,below,font=\scriptsize] {next page} (lines.south);
\end{tikzpicture}`;

export const paper = {
  name: 'paper',
  description: 'a two-column conference paper (IEEEtran)',
  numbering: {
    listingWidth: 60,
    footnoteMark: (n) => String(n),
    heading(level, text, counters) {
      if (level === 'section') {
        const n = (counters.get('section') ?? 0) + 1;
        counters.set('section', n);
        counters.set('subsection', 0);
        return { text: `${roman[n - 1]}. ${text}` };
      }
      if (level === 'subsection') {
        const n = (counters.get('subsection') ?? 0) + 1;
        counters.set('subsection', n);
        return { text: `${String.fromCharCode(64 + n)}. ${text}` };
      }
      return { text };
    },
    caption: (kind, n, text) => `${kind === 'figure' ? 'Fig.' : 'Listing'} ${n}. ${text}`,
  },
  preamble: String.raw`\documentclass[conference]{IEEEtran}
\IEEEoverridecommandlockouts
\usepackage[T1]{fontenc}
\usepackage{textcomp}
\renewcommand{\ttdefault}{lmtt}
\usepackage{listings}
\usepackage{tikz}
\usepackage{balance}
\input{glyphtounicode}
\pdfgentounicode=1
\lstset{basicstyle=\ttfamily\scriptsize,numbers=left,numberstyle=\tiny,numbersep=6pt,frame=tb,columns=fullflexible,keepspaces=true,upquote=true,xleftmargin=1.5em,captionpos=t}
`,
  blocks: [
    raw(
      [
        `\\title{${title}\\thanks{${permission.replace('©', '\\textcopyright{}')}}}`,
        `\\author{${authors.map(texAuthor).join('\n\\and\n')}}`,
        '\\maketitle',
        '',
      ].join('\n'),
      [
        { kind: 'title', text: title },
        ...authors.map((lines) => ({ kind: 'author', text: lines.join(' '), lines })),
        { kind: 'footnote', text: permission },
      ],
    ),
    raw(`\\begin{abstract}\n${abstract}\n\\end{abstract}\n\n\\begin{IEEEkeywords}\n${keywords}\n\\end{IEEEkeywords}\n\n`, [
      { kind: 'abstract', text: `Abstract—${abstract}` },
      { kind: 'keywords', text: `Index Terms—${keywords}` },
    ]),
    section('section', 'Introduction'),
    par(
      'What is creativity? What are prejudice and discrimination? What is consciousness? The field of psychology explores questions like these. ',
      em('Psychology'),
      ' refers to the scientific study of the mind and behavior. Psychologists use the scientific method to acquire knowledge. To apply the scientific method, a researcher with a question about how or why something happens will propose a tentative explanation, called a hypothesis, to explain the phenomenon. A hypothesis should fit into the context of a scientific theory, which is a broad explanation or group of explanations for some aspect of the natural world that is consistently supported by evidence over time. A theory is the best understanding we have of that part of the natural world. The researcher then makes observations or carries out an experiment to test the validity of the hypothesis. Those results are then published or presented at research conferences so that others can replicate or build on the results.',
    ),
    par(
      'Scientists test that which is perceivable and measurable. For example, the hypothesis that a bird sings because it is happy is not a hypothesis that can be tested since we have no way to measure the happiness of a bird.',
      fn('A hypothesis that cannot be tested is not thereby false: it simply lies outside what science can decide.'),
      ' We must ask a different question, perhaps about the brain state of the bird, since this can be measured. However, we can ask individuals about whether they sing because they are happy since they are able to tell us. Thus, psychological science is empirical, based on measurable data.',
    ),
    par(
      'In general, science deals only with matter and energy, that is, those things that can be measured, and it cannot arrive at knowledge about values and morality. This is one reason why our scientific understanding of the mind is so limited, since thoughts, at least as we experience them, are neither matter nor energy. The scientific method is also a form of empiricism. An ',
      em('empirical method'),
      ' for acquiring knowledge is one based on observation, including experimentation, rather than a method based only on forms of logical argument or previous authorities.',
    ),
    par(
      'It was not until the late 1800s that psychology became accepted as its own academic discipline. Before this time, the workings of the mind were considered under the auspices of philosophy. Given that any behavior is, at its roots, biological, some areas of psychology take on aspects of a natural science like biology. No biological organism exists in isolation, and our behavior is influenced by our interactions with others. Therefore, psychology is also a social science.',
    ),
    section('section', 'Why Study Psychology?'),
    par(
      'Often, students take their first psychology course because they are interested in helping others and want to learn more about themselves and why they act the way they do. Sometimes, students take a psychology course because it either satisfies a general education requirement or is required for a program of study such as nursing or pre-med. Many of these students develop such an interest in the area that they go on to declare psychology as their major. As a result, psychology is one of the most popular majors on college campuses across the United States (Johnson & Lubin, 2011). A number of well-known individuals were psychology majors. Just a few famous names on this list are Facebook’s creator Mark Zuckerberg, television personality and political satirist Jon Stewart, actress Natalie Portman, and filmmaker Wes Craven (Halonen, 2011). About 6 percent of all bachelor degrees granted in the United States are in the discipline of psychology (U.S. Department of Education, 2016).',
    ),
    par(
      'An education in psychology is valuable for a number of reasons. Psychology students hone critical thinking skills and are trained in the use of the scientific method. Critical thinking is the active application of a set of skills to information for the understanding and evaluation of that information. The evaluation of information—assessing its reliability and usefulness—is an important skill in a world full of competing “facts,” many of which are designed to be misleading. For example, critical thinking involves maintaining an attitude of skepticism, recognizing internal biases, making use of logical thinking, asking appropriate questions, and making observations. Psychology students also can develop better communication skills during the course of their undergraduate coursework (American Psychological Association, 2011).',
      fn('The association’s guidelines for the undergraduate major list these skills among their goals.'),
      ' Together, these factors increase students’ scientific literacy and prepare students to critically evaluate the various sources of information they encounter.',
    ),
    par(
      'In addition to these broad-based skills, psychology students come to understand the complex factors that shape one’s behavior. They appreciate the interaction of our biology, our environment, and our experiences in determining who we are and how we will behave. They learn about basic principles that guide how we think and behave, and they come to recognize the tremendous diversity that exists across individuals and across cultural boundaries (American Psychological Association, 2011).',
    ),
    section('section', 'Measuring Behavior'),
    parWithDisplay(
      [
      'A measurement makes a claim testable. A raw score ',
      m('x', 'x'),
      ' on a test means little by itself; it is usually reported as its distance from the mean ',
      m('\\mu', 'μ'),
      ' of a reference group, in units of the group’s standard deviation ',
      m('\\sigma', 'σ'),
      ':',
      ],
      ['z = (x - \\mu) / \\sigma', 'z = (x − μ)/σ'],
      [
      'so that a score one deviation above the mean has ',
      m('z = 1', 'z = 1'),
      ', whatever the test. A study of ',
      m('n = 40', 'n = 40'),
      ' students that reports standard scores can thus be compared with another that used a different test.',
      ],
    ),
    section('section', 'From Philosophy to a Science'),
    par(
      'Psychology is a relatively young science with its experimental roots in the 19th century, compared, for example, to human physiology, which dates much earlier. As mentioned, anyone interested in exploring issues related to the mind generally did so in a philosophical context prior to the 19th century. Two 19th century scholars, Wilhelm Wundt and William James, are generally credited as being the founders of psychology as a science and academic discipline that was distinct from philosophy. This section will provide an overview of the shifts in paradigms that have influenced psychology from Wundt and James through today.',
    ),
    section('subsection', 'Wundt and Structuralism'),
    par(
      'Wilhelm Wundt (1832–1920) was a German scientist who was the first person to be referred to as a psychologist. His famous book entitled ',
      em('Principles of Physiological Psychology'),
      ' was published in 1873. Wundt viewed psychology as a scientific study of conscious experience, and he believed that the goal of psychology was to identify components of consciousness and how those components combined to result in our conscious experience. Wundt used introspection (he called it “internal perception”), a process by which someone examines their own conscious experience as objectively as possible, making the human mind like any other aspect of nature that a scientist observed. He believed in the notion of voluntarism—that people have free will and should know the intentions of a psychological experiment if they were participating (Danziger, 1980). Wundt considered his version experimental introspection; he used instruments such as those that measured reaction time. Edward Titchener, one of his students, went on to develop structuralism. Its focus was on the contents of mental processes rather than their function (Pickren & Rutherford, 2010). Wundt established his psychology laboratory at the University at Leipzig in 1879.',
      fn('The laboratory is often counted as the first of experimental psychology, though William James kept a demonstration room at Harvard a few years earlier.'),
      ' In this laboratory, Wundt and his students conducted experiments on, for example, reaction times. A subject, sometimes in a room isolated from the scientist, would receive a stimulus such as a light, image, or sound. The subject’s reaction to the stimulus would be to push a button, and an apparatus would record the time to reaction. Wundt could measure reaction time to one-thousandth of a second (Nicolas & Ferrand, 1999).',
    ),
    par(
      'However, despite his efforts to train individuals in the process of introspection, this process remained highly subjective, and there was very little agreement between individuals.',
    ),
    section('subsection', 'Functionalism'),
    par(
      'William James, John Dewey, and Charles Sanders Peirce helped establish functional psychology. They accepted Darwin’s theory of evolution by natural selection and viewed this theory as an explanation of an organism’s characteristics. Key to that theory is the idea that natural selection leads to organisms that are adapted to their environment, including their behavior. Adaptation means that a trait of an organism has a function for the survival and reproduction of the individual, because it has been naturally selected. As James saw it, psychology’s purpose was to study the function of behavior in the world, and as such, his perspective was known as functionalism. Functionalism focused on how mental activities helped an organism fit into its environment. Functionalism has a second, more subtle meaning in that functionalists were more interested in the operation of the whole mind rather than of its individual parts, which were the focus of structuralism.',
    ),
    section('section', 'Reading the Page Back'),
    par(
      'A reader that turns this page back into text meets the same question in miniature: which marks belong together? Fig. 1 shows the road it takes. Text items are gathered into lines along their baselines, and lines into paragraphs where the gaps between them say so; a paragraph that runs off the foot of a column or a page is continued from the next one.',
    ),
    figure(roadDrawing, 'The road from a page’s text items to its paragraphs.', 't'),
    par(
      'Where a word was broken at the end of a line, the two halves are joined again, unless the hyphen belongs to the word itself. Listing 1 is the function that does it; its line numbers belong to the listing, not to the code.',
    ),
    listing(joinLinesCode, 'Joining the lines of a paragraph.'),
    section('section', 'Summary'),
    par(
      'Before the time of Wundt and James, questions about the mind were considered by philosophers. However, both Wundt and James helped create psychology as a distinct scientific discipline. Wundt was a structuralist, which meant he believed that our cognitive experience was best understood by breaking that experience into its component parts. He thought this was best accomplished by introspection.',
    ),
    par(
      'William James was the first American psychologist, and he was a proponent of functionalism. This particular perspective focused on how mental activities served as adaptive responses to an organism’s environment. Like Wundt, James also relied on introspection; however, his research approach also incorporated more objective measures as well.',
    ),
    raw('\\section*{Acknowledgment}\n\n', [{ kind: 'heading', text: 'Acknowledgment' }]),
    par(attribution),
    raw(
      [
        '\\balance',
        '\\begin{thebibliography}{4}',
        '\\bibitem{danziger} K. Danziger, “The history of introspection reconsidered,” \\emph{Journal of the History of the Behavioral Sciences}, vol. 16, pp. 241--262, 1980.',
        '\\bibitem{nicolas} S. Nicolas and L. Ferrand, “Wundt’s laboratory at Leipzig in 1891,” \\emph{History of Psychology}, vol. 2, pp. 194--203, 1999.',
        '\\bibitem{pickren} W. Pickren and A. Rutherford, \\emph{A History of Modern Psychology in Context}. Wiley, 2010.',
        '\\bibitem{johnson} R. Johnson and G. Lubin, “College exposed: What majors are most popular, highest paying and most likely to get you a job,” \\emph{Business Insider}, 2011.',
        '\\end{thebibliography}',
        '',
      ]
        .join('\n')
        .replace(/“/gu, '``')
        .replace(/”/gu, "''")
        .replace(/’/gu, "'"),
      [
        { kind: 'heading', text: 'References' },
        { kind: 'reference', text: '[1] K. Danziger, “The history of introspection reconsidered,” Journal of the History of the Behavioral Sciences, vol. 16, pp. 241–262, 1980.' },
        { kind: 'reference', text: '[2] S. Nicolas and L. Ferrand, “Wundt’s laboratory at Leipzig in 1891,” History of Psychology, vol. 2, pp. 194–203, 1999.' },
        { kind: 'reference', text: '[3] W. Pickren and A. Rutherford, A History of Modern Psychology in Context. Wiley, 2010.' },
        { kind: 'reference', text: '[4] R. Johnson and G. Lubin, “College exposed: What majors are most popular, highest paying and most likely to get you a job,” Business Insider, 2011.' },
      ],
    ),
  ],
};
