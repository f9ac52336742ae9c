// What kind of document a corpus PDF is, told from the LaTeX source that TeX Live ships beside it.
import { existsSync, readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';

export type DocumentKind = 'paper' | 'thesis' | 'book' | 'manual' | 'slides' | 'letter' | 'poster' | 'other';

/** Classes whose kind is known; any other class is "other", a PDF without source has no kind. */
const kindsByClass: ReadonlyArray<readonly [RegExp, DocumentKind]> = [
  [/^(?:beamer|powerdot|prosper|seminar|slides)$/u, 'slides'],
  [/^(?:a0poster|tikzposter|baposter|sciposter)$/u, 'poster'],
  [/^(?:letter|scrlttr2|newlfm|dinbrief)$/u, 'letter'],
  [/^(?:ltxdoc|l3doc|ltxguide|ltxdockit|ltnews|gzt|cnltx)$/u, 'manual'],
  [/(?:thesis|these|dissertation|diss)/iu, 'thesis'],
  [/^(?:book|memoir|scrbook|scrreprt|report|octavo)$/u, 'book'],
  [
    /^(?:article|scrartcl|amsart|acmart|acmsmall|sigplanconf|IEEEtran|IEEEconf|ieeeconf|elsarticle|cas-sc|cas-dc|revtex4(?:-\d)?|aastex\d*|llncs|svjour\d?|svmult|sn-jnl|aa|mnras|jss|jmlr|iopart|aiaa-tc|asaetr|nature|rsc|achemso|ametsoc|copernicus|aomart|gsm-l|jacow|ptptex|sae)$/u,
    'paper',
  ],
];

/** The class a LaTeX source loads, skipping comments; none when it loads no class. */
export function documentClassOf(source: string): string | undefined {
  for (const line of source.split('\n')) {
    const code = line.replace(/(?<!\\)%.*$/u, '');
    const match = /\\documentclass\s*(?:\[[^\]]*\])?\s*\{\s*([^}\s]+)\s*\}/u.exec(code);
    if (match) return match[1];
  }
  return undefined;
}

/** The kind of document a class makes. */
export function kindOfClass(documentClass: string): DocumentKind {
  return kindsByClass.find(([pattern]) => pattern.test(documentClass))?.[1] ?? 'other';
}

const sourceEndings = ['.tex', '.tex.gz', '.ltx', '.ltx.gz', '.dtx', '.dtx.gz'];

/** The class of the LaTeX source beside a PDF (same name, shipped plain or gzipped), when there is one. */
export function sourceClassBeside(pdfPath: string): string | undefined {
  const stem = pdfPath.replace(/\.pdf$/iu, '');
  for (const ending of sourceEndings) {
    const path = stem + ending;
    if (!existsSync(path)) continue;
    const bytes = readFileSync(path);
    const documentClass = documentClassOf((ending.endsWith('.gz') ? gunzipSync(bytes) : bytes).toString('latin1'));
    if (documentClass) return documentClass;
  }
  return undefined;
}
