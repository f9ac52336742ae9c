// A book chapter (book class, two-sided, A5): a part-title page, running heads with folios and a
// running foot in small capitals, footnotes, a bulleted and a numbered list, words hyphenated at
// line ends and at a page's end, paragraphs across page breaks and one set around a figure that
// floats into its middle.
import { em, figure, floatHere, fn, list, par, raw, section } from '../markup.mjs';
import { attribution } from './source.mjs';

const boxesDrawing = String.raw`\begin{tikzpicture}[box/.style={draw,minimum width=2.2cm,minimum height=0.7cm,font=\small},>=stealth]
\node[box] (mind) at (0,0) {mind};
\node[box] (environment) at (4,0) {environment};
\draw[<->] (mind) -- node[above,font=\footnotesize] {adaptation} (environment);
\end{tikzpicture}`;

export const chapter = {
  name: 'chapter',
  description: 'a book chapter (book class, two-sided) with a part-title page',
  numbering: {
    listingWidth: 60,
    footnoteMark: (n) => String(n),
    heading(level, text, counters) {
      if (level === 'part') {
        const n = (counters.get('part') ?? 0) + 1;
        counters.set('part', n);
        const lines = [`Part ${['I', 'II', 'III'][n - 1]}`, text];
        return { text: lines.join(' '), lines };
      }
      if (level === 'chapter') {
        const n = (counters.get('chapter') ?? 0) + 1;
        counters.set('chapter', n);
        counters.set('section', 0);
        const lines = [`Chapter ${n}`, text];
        return { text: lines.join(' '), lines };
      }
      if (level === 'section') {
        const n = (counters.get('section') ?? 0) + 1;
        counters.set('section', n);
        return { text: `${counters.get('chapter')}.${n} ${text}` };
      }
      return { text };
    },
    caption: (kind, n, text, counters) => `${kind === 'figure' ? 'Figure' : 'Listing'} ${counters.get('chapter')}.${n}: ${text}`,
  },
  preamble: String.raw`\documentclass[10pt,twoside,a5paper]{book}
\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage{textcomp}
\usepackage{tikz}
\usepackage{fancyhdr}
\input{glyphtounicode}
\pdfgentounicode=1
\pagestyle{fancy}
\fancyhf{}
\fancyhead[LE,RO]{\thepage}
\fancyhead[RE]{\small\leftmark}
\fancyhead[LO]{\small\rightmark}
\fancyfoot[C]{\footnotesize\textsc{Psychology 2e: an adapted excerpt}}
\fancypagestyle{plain}{\fancyhf{}\fancyfoot[C]{\thepage}\renewcommand{\headrulewidth}{0pt}}
`,
  blocks: [
    section('part', 'Foundations of Psychology'),
    section('chapter', 'History of Psychology'),
    par('By the end of this section, you will be able to:'),
    list('itemize', [
      'Understand the importance of Wundt and James in the development of psychology',
      'Appreciate Freud’s influence on psychology',
      'Understand the basic tenets of Gestalt psychology',
      'Appreciate the important role that behaviorism played in psychology’s history',
      'Understand basic tenets of humanism',
      'Understand how the cognitive revolution shifted psychology’s focus back to the mind',
    ]),
    par(
      'Psychology is a relatively young science with its experimental roots in the 19th century, compared, for example, to human physiology, which dates much earlier. As mentioned, anyone interested in exploring issues related to the mind generally did so in a philosophical context prior to the 19th century. Two 19th century scholars, Wilhelm Wundt and William James, are generally credited as being the founders of psychology as a science and academic discipline that was distinct from philosophy. This section will provide an overview of the shifts in paradigms that have influenced psychology from Wundt and James through today.',
    ),
    section('section', 'Wundt and Structuralism'),
    par(
      'Wilhelm Wundt (1832–1920) was a German scientist who was the first person to be referred to as a psychologist. His famous book entitled ',
      em('Principles of Physiological Psychology'),
      ' was published in 1873. Wundt viewed psychology as a scientific study of conscious experience, and he believed that the goal of psychology was to identify components of consciousness and how those components combined to result in our conscious experience. Wundt used introspection (he called it “internal perception”), a process by which someone examines their own conscious experience as objectively as possible, making the human mind like any other aspect of nature that a scientist observed. He believed in the notion of voluntarism—that people have free will and should know the intentions of a psychological experiment if they were participating (Danziger, 1980).',
      fn('Voluntarism here names Wundt’s stress on the will, not a view about who may take part in an experiment.'),
      ' Wundt considered his version experimental introspection; he used instruments such as those that measured reaction time. He also wrote ',
      em('Volkerpsychologie'),
      ' in 1904 in which he suggested that psychology should include the study of culture, as it involves the study of people. Edward Titchener, one of his students, went on to develop structuralism. Its focus was on the contents of mental processes rather than their function (Pickren & Rutherford, 2010). Wundt established his psychology laboratory at the University at Leipzig in 1879. In this laboratory, Wundt and his students conducted experiments on, for example, reaction times. A subject, sometimes in a room isolated from the scientist, would receive a stimulus such as a light, image, or sound. The subject’s reaction to the stimulus would be to push a button, and an apparatus would record the time to reaction. Wundt could measure reaction time to one-thousandth of a second (Nicolas & Ferrand, 1999).',
    ),
    par(
      'However, despite his efforts to train individuals in the process of introspection, this process remained highly subjective, and there was very little agreement between individuals.',
    ),
    section('section', 'Functionalism'),
    par(
      'William James, John Dewey, and Charles Sanders Peirce helped establish functional psychology. They accepted Darwin’s theory of evolution by natural selection and viewed this theory as an explanation of an organism’s characteristics. Key to that theory is the idea that natural selection leads to organisms that are adapted to their environment, including their behavior. Adaptation means that a trait of an organism has a function for the survival and reproduction of the individual, because it has been naturally selected.',
      floatHere(figure(boxesDrawing, 'Functionalism asks what a mental activity does for an organism in its environment.', 'h')),
      ' As James saw it, psychology’s purpose was to study the function of behavior in the world, and as such, his perspective was known as functionalism. Functionalism focused on how mental activities helped an organism fit into its environment. Functionalism has a second, more subtle meaning in that functionalists were more interested in the operation of the whole mind rather than of its individual parts, which were the focus of structuralism. Like Wundt, James believed that introspection could serve as one means by which someone might study mental activities, but James also relied on more objective measures, including the use of various recording devices, and examinations of concrete products of mental activities and of anatomy and physiology (Gordon, 1995).',
    ),
    section('section', 'Freud and Psychoanalytic Theory'),
    par(
      'Perhaps one of the most influential and well-known figures in psychology’s history was Sigmund Freud. Freud (1856–1939) was an Austrian neurologist who was fascinated by patients suffering from “hysteria” and neurosis. Hysteria was an ancient diagnosis for disorders, primarily of women with a wide variety of symptoms, including physical symptoms and emotional disturbances, none of which had an apparent physical cause. Freud theorized that many of his patients’ problems arose from the unconscious mind. In Freud’s view, the unconscious mind was a repository of feelings and urges of which we have no awareness. Gaining access to the unconscious, then, was crucial to the successful resolution of the patient’s problems. According to Freud, the unconscious mind could be accessed through dream analysis, by examinations of the first words that came to people’s minds, and through seemingly innocent slips of the tongue.',
      fn('Such slips are still called Freudian slips in everyday speech.'),
      ' Psychoanalytic theory focuses on the role of a person’s unconscious, as well as early childhood experiences, and this particular perspective dominated clinical psychology for several decades (Thorne & Henley, 2005).',
    ),
    par(
      'Freud’s ideas were influential, and you will learn more about them when you study lifespan development, personality, and therapy. For instance, many therapists believe strongly in the unconscious and the impact of early childhood experiences on the rest of a person’s life. The method of psychoanalysis, which involves the patient talking about their experiences and selves, while not invented by Freud, was certainly popularized by him and is still used today. Many of Freud’s other ideas, however, are controversial. Drew Westen (1998) argues that many of the criticisms of Freud’s ideas are misplaced, in that they attack his older ideas without taking into account later writings. Westen also argues that critics fail to consider the success of the broad ideas that Freud introduced or developed, such as the importance of childhood experiences in adult motivations, the role of unconscious versus conscious motivations in driving our behavior, the fact that motivations can cause conflicts that affect behavior, the effects of mental representations of ourselves and others in guiding our interactions, and the development of personality over time. Westen identifies subsequent research support for all of these ideas.',
    ),
    par(
      'More modern iterations of Freud’s clinical approach have been empirically demonstrated to be effective (Knekt et al., 2008; Shedler, 2010). Some current practices in psychotherapy involve examining unconscious aspects of the self and relationships, often through the relationship between the therapist and the client. Freud’s historical significance and contributions to clinical practice merit his inclusion in a discussion of the historical movements within psychology.',
    ),
    section('section', 'Gestalt Psychology'),
    par(
      'Max Wertheimer (1880–1943), Kurt Koffka (1886–1941), and Wolfgang Köhler (1887–1967) were three German psychologists who immigrated to the United States in the early 20th century to escape Nazi Germany. These scholars are credited with introducing psychologists in the United States to various Gestalt principles. The word Gestalt roughly translates to “the form in its whole;” a major emphasis of Gestalt psychology deals with the fact that although a sensory experience can be broken down into individual parts, how those parts relate to each other as a whole is often what the individual responds to in perception. For example, a song may be made up of individual notes played by different instruments, but the real nature of the song is perceived in the combinations of these notes as they form the melody, rhythm, and harmony. In many ways, this particular perspective would have directly contradicted Wundt’s ideas of structuralism (Thorne & Henley, 2005).',
    ),
    par(
      'Unfortunately, in moving to the United States, these scientists were forced to abandon much of their work and were unable to continue to conduct research on a large scale. These factors along with the rise of behaviorism (described next) in the United States prevented principles of Gestalt psychology from being as influential in the United States as they had been in their native Germany (Thorne & Henley, 2005). Despite these issues, several Gestalt principles are still very influential today. Considering the human individual as a whole rather than as a sum of individually measured parts became an important foundation in humanistic theory late in the century. The ideas of Gestalt have continued to influence research on sensation and perception.',
    ),
    section('section', 'Feminist Psychology'),
    par(
      'The science of psychology has had an impact on human wellbeing, both positive and negative. The dominant influence of Western, White, and male academics in the early history of psychology meant that psychology developed with the biases inherent in those individuals, which often had negative consequences for members of society who were not White or male. Women, members of ethnic minorities in both the United States and other countries, and individuals with sexual orientations other than straight had difficulties entering the field of psychology and therefore influencing its development. Until the 1960s, the science of psychology was largely a “womanless” psychology (Crawford & Marecek, 1989), meaning that few women were able to practice psychology, so they had little influence on what was studied.',
    ),
    par(
      'Crawford & Marecek (1989) identify several feminist approaches to psychology that can be described as feminist psychology. These include:',
    ),
    list('enumerate', [
      're-evaluating and discovering the contributions of women to the history of psychology;',
      'studying psychological gender differences;',
      'questioning the male bias present across the practice of the scientific approach to knowledge.',
    ]),
    raw('\\section*{About This Text}\n\n', [{ kind: 'heading', text: 'About This Text' }]),
    par(attribution),
  ],
};
