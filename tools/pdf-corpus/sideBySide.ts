// Two texts set in two columns of a terminal, so that a page's paragraphs can be read against the
// text pdf.js gives for it.

/** The text's lines cut to the width: at spaces where a line has them, else mid-word. */
export function wrapText(text: string, width: number, indent = ''): string[] {
  const room = Math.max(1, width - indent.length);
  const lines: string[] = [];
  for (const line of text.split('\n')) {
    let rest = line.trimEnd();
    if (rest === '') {
      lines.push('');
      continue;
    }
    while (rest.length > room) {
      const space = rest.lastIndexOf(' ', room);
      const cut = space > 0 ? space : room;
      lines.push(indent + rest.slice(0, cut).trimEnd());
      rest = rest.slice(cut).trimStart();
    }
    lines.push(indent + rest);
  }
  return lines;
}

/** The two columns' lines side by side, each column `width` characters wide, the longer one run on alone. */
export function sideBySide(left: readonly string[], right: readonly string[], width: number): string[] {
  const rows: string[] = [];
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    rows.push(`${(left[i] ?? '').padEnd(width)} │ ${right[i] ?? ''}`.trimEnd());
  }
  return rows;
}
