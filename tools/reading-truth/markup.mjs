// The content of a ground-truth document as data: each piece knows both its LaTeX and the text a
// reader expects from it, so that the typeset PDF and its expected paragraphs come from one source.
//
// Inline parts are strings (plain text, escaped for LaTeX) or objects made by the helpers below.
// Blocks are made by the block helpers and rendered in order with a context that numbers
// footnotes, figures, tables and listings the way the document class does.

const texCharacters = new Map([
  ['\\', '\\textbackslash{}'],
  ['{', '\\{'],
  ['}', '\\}'],
  ['&', '\\&'],
  ['%', '\\%'],
  ['$', '\\$'],
  ['#', '\\#'],
  ['_', '\\_'],
  ['~', '\\textasciitilde{}'],
  ['^', '\\textasciicircum{}'],
  ['“', '``'],
  ['”', "''"],
  ['‘', '`'],
  ['’', "'"],
  ['—', '---'],
  ['–', '--'],
  ['©', '\\textcopyright{}'],
]);

/** Plain text as LaTeX. Straight quotes and ellipses are refused: TeX would print other characters. */
export function escapeTex(text) {
  if (/["'…]|--/u.test(text)) throw new Error(`reading truth: write curly quotes, no ellipsis and no double hyphen in "${text}"`);
  return Array.from(text, (character) => texCharacters.get(character) ?? character).join('');
}

/** A footnote at this point of the text: its mark is numbered by the document. */
export function fn(text) {
  return { footnote: text };
}

/** Emphasised text. */
export function em(text) {
  return { tex: `\\emph{${escapeTex(text)}}`, text };
}

/** Inline mathematics: its LaTeX and the text it reads as. */
export function m(tex, text) {
  return { tex: `$${tex}$`, text };
}

/** A float set where the paragraph is at this point (its caption is expected after the paragraph). */
export function floatHere(block) {
  return { float: block };
}

/** Renders inline parts: their LaTeX, their text and the entries expected after their paragraph. */
export function renderParts(parts, context) {
  let tex = '';
  let text = '';
  const after = [];
  for (const part of parts) {
    if (typeof part === 'string') {
      tex += escapeTex(part);
      text += part;
    } else if (part.footnote !== undefined) {
      const mark = context.nextFootnote();
      tex += `\\footnote{${escapeTex(part.footnote)}}`;
      text += mark;
      after.push({ kind: 'footnote', text: `${mark} ${part.footnote}` });
    } else if (part.float !== undefined) {
      const rendered = part.float.render(context);
      tex += `%\n${rendered.tex}%\n`;
      after.push(...rendered.expected);
    } else {
      tex += part.tex;
      text += part.text;
    }
  }
  return { tex, text, after };
}

function block(render) {
  return { render };
}

/** A body paragraph; its footnotes and floats are expected after it. */
export function par(...parts) {
  return block((context) => {
    const { tex, text, after } = renderParts(parts, context);
    return { tex: `${tex}\n\n`, expected: [{ kind: 'paragraph', text }, ...after] };
  });
}

/** A block of LaTeX that is expected as the given entries. */
export function raw(tex, expected = []) {
  return block(() => ({ tex, expected }));
}

/** A sectioning command; the document's numbering says how its heading reads. */
export function section(level, title) {
  return block((context) => {
    const { tex, text } = renderParts([title], context);
    return { tex: `\\${level}{${tex}}\n\n`, expected: [{ kind: 'heading', ...context.heading(level, text) }] };
  });
}

/** A bulleted ("itemize") or numbered ("enumerate") list: each item is its own paragraph. */
export function list(environment, items) {
  return block((context) => {
    const rendered = items.map((item) => renderParts(Array.isArray(item) ? item : [item], context));
    const tex = `\\begin{${environment}}\n${rendered.map((item) => `\\item ${item.tex}\n`).join('')}\\end{${environment}}\n\n`;
    const expected = rendered.flatMap((item, index) => [
      { kind: 'list-item', marker: environment === 'enumerate' ? `${index + 1}.` : '•', text: item.text },
      ...item.after,
    ]);
    return { tex, expected };
  });
}

/**
 * A paragraph with unnumbered display mathematics inside it: the text before the formula, the
 * formula (its LaTeX and the text it reads as) and the text after it are expected in that order.
 */
export function parWithDisplay(before, [mathTex, mathText], after) {
  return block((context) => {
    const first = renderParts(before, context);
    const second = renderParts(after, context);
    return {
      tex: `${first.tex}\n\\[ ${mathTex} \\]\n${second.tex}\n\n`,
      expected: [
        { kind: 'paragraph', text: first.text },
        ...first.after,
        { kind: 'math', text: mathText },
        { kind: 'paragraph', text: second.text },
        ...second.after,
      ],
    };
  });
}

/**
 * A numbered listing of code (listings with line numbers): expected as one block whose lines are
 * the code's lines without their numbers; blank lines are left out of the expectation.
 */
export function listing(source, caption, options = '') {
  return block((context) => {
    const lines = source.replace(/^\n|\n\s*$/gu, '').split('\n');
    for (const line of lines) {
      if (line.length > context.listingWidth) throw new Error(`reading truth: listing line too wide: ${line}`);
      if (/[^\x20-\x7e]/u.test(line)) throw new Error(`reading truth: listing line not plain ASCII: ${line}`);
    }
    const label = caption ? context.caption('listing', caption) : undefined;
    const captionOption = caption ? `caption={${escapeTex(caption)}}` : '';
    const all = [captionOption, options].filter(Boolean).join(',');
    const tex = `\\begin{lstlisting}${all ? `[${all}]` : ''}\n${lines.join('\n')}\n\\end{lstlisting}\n`;
    const code = lines.filter((line) => line.trim() !== '');
    const expected = [
      ...(label ? [{ kind: 'caption', text: label }] : []),
      { kind: 'listing', text: code.join('\n'), lines: code },
    ];
    return { tex, expected };
  });
}

/** A figure holding a drawing (whose labels are part of the figure, not of the text) and a caption. */
export function figure(drawing, caption, placement = 'htbp', environment = 'figure') {
  return block((context) => {
    const { tex: captionTex, text } = renderParts([caption], context);
    const label = context.caption('figure', text);
    return {
      tex: `\\begin{${environment}}[${placement}]\n\\centering\n${drawing}\n\\caption{${captionTex}}\n\\end{${environment}}\n`,
      expected: [{ kind: 'caption', text: label }],
    };
  });
}

/** A table with a caption above it: each row is a line of the expected table, cells one space apart. */
export function table(caption, columns, rows, placement = 'htbp') {
  return block((context) => {
    const label = context.caption('table', caption);
    const line = (cells) => cells.map(escapeTex).join(' & ') + ' \\\\';
    const tex = [
      `\\begin{table}[${placement}]`,
      '\\centering',
      `\\caption{${escapeTex(caption)}}`,
      `\\begin{tabular}{${columns}}`,
      '\\toprule',
      line(rows[0]),
      '\\midrule',
      ...rows.slice(1).map(line),
      '\\bottomrule',
      '\\end{tabular}',
      '\\end{table}',
      '',
    ].join('\n');
    const lines = rows.map((cells) => cells.join(' '));
    return { tex, expected: [{ kind: 'caption', text: label }, { kind: 'table', text: lines.join('\n'), lines }] };
  });
}

/**
 * Renders a document's blocks with its numbering: the LaTeX body and the expected paragraphs in
 * reading order.
 */
export function renderBlocks(blocks, numbering) {
  let footnote = 0;
  const counters = new Map();
  const context = {
    listingWidth: numbering.listingWidth,
    nextFootnote() {
      footnote += 1;
      return numbering.footnoteMark(footnote);
    },
    resetFootnotes() {
      footnote = 0;
    },
    heading: (level, text) => numbering.heading(level, text, counters),
    caption(kind, text) {
      const count = (counters.get(kind) ?? 0) + 1;
      counters.set(kind, count);
      return numbering.caption(kind, count, text, counters);
    },
  };
  let tex = '';
  const expected = [];
  for (const item of blocks) {
    const rendered = item.render(context);
    tex += rendered.tex;
    expected.push(...rendered.expected);
  }
  return { tex, expected };
}
