// A reader of Anki's plain-text import written from its documented rules, to check what the deck
// export writes: header lines "#key:value", other lines opening with "#" are comments, fields split
// by the declared separator, a field opening with a double quote is quoted (a doubled quote inside
// is one quote, and it may span lines), HTML fields carry entities and <br>, and the tags column
// is split on white space. It is as strict as the strictest reader: lines end at every Unicode
// line break (CR LF, CR, LF, VT, FF, U+001C to U+001E, NEL, U+2028, U+2029), and tags split on
// every character any reader takes for white space (U+001C to U+001F and NEL among them).

export interface AnkiNote {
  fields: string[];
  tags: string[];
}

export interface AnkiImport {
  headers: Record<string, string>;
  notes: AnkiNote[];
}

const separators: Record<string, string> = { tab: '\t', comma: ',', semicolon: ';', pipe: '|', space: ' ' };

/** Splits the body into records of fields, honouring quoted fields. */
function records(body: string, separator: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let at = 0;
  while (at <= body.length) {
    let field = '';
    if (body[at] === '"') {
      at += 1;
      for (;;) {
        if (at >= body.length) throw new Error('unterminated quoted field');
        if (body[at] === '"') {
          if (body[at + 1] === '"') {
            field += '"';
            at += 2;
            continue;
          }
          at += 1;
          break;
        }
        field += body[at];
        at += 1;
      }
      if (at < body.length && body[at] !== separator && body[at] !== '\n') throw new Error('text after a quoted field');
    } else {
      while (at < body.length && body[at] !== separator && body[at] !== '\n') {
        field += body[at];
        at += 1;
      }
    }
    row.push(field);
    if (body[at] === separator) {
      at += 1;
      continue;
    }
    rows.push(row);
    row = [];
    at += 1;
  }
  return rows;
}

export function readAnkiText(text: string): AnkiImport {
  const headers: Record<string, string> = {};
  const lines = text.split(/\r\n|[\n\v\f\r\x1c-\x1e\x85\u2028\u2029]/);
  let first = 0;
  for (; first < lines.length && lines[first].startsWith('#'); first += 1) {
    const match = /^#([a-z ]+):(.*)$/.exec(lines[first]);
    if (match) headers[match[1]] = match[2];
  }
  const separator = separators[headers.separator ?? 'tab'] ?? '\t';
  const tagsColumn = headers['tags column'] ? Number(headers['tags column']) : 0;
  // Comment lines after the header are dropped; only whole lines that open with "#".
  const body = lines
    .slice(first)
    .filter((line) => !line.startsWith('#'))
    .join('\n');
  const notes = body === '' ? [] : records(body, separator).map((fields) => {
    if (tagsColumn === 0) return { fields, tags: [] };
    const tags = (fields[tagsColumn - 1] ?? '').split(/[\s\x1c-\x1f\x85]+/u).filter(Boolean);
    return { fields: fields.filter((_, index) => index !== tagsColumn - 1), tags };
  });
  return { headers, notes };
}

const entities: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

/** An HTML field as the text it shows: <br> as a line feed, entities decoded; other markup stays. */
export function htmlFieldText(html: string): string {
  return html
    .replace(/<br\s*\/?>/gi, '\n')
    .replace(/&(#\d+|#x[0-9a-f]+|[a-z]+);/gi, (whole, name: string) => {
      if (name.startsWith('#x') || name.startsWith('#X')) return String.fromCodePoint(parseInt(name.slice(2), 16));
      if (name.startsWith('#')) return String.fromCodePoint(Number(name.slice(1)));
      return entities[name.toLowerCase()] ?? whole;
    });
}
