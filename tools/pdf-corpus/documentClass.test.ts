import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { documentClassOf, kindOfClass, sourceClassBeside } from './documentClass';

describe('documentClassOf', () => {
  it.each([
    ['options and spaces', '\\documentclass[sigconf, review]{ acmart }\n\\begin{document}', 'acmart'],
    ['a class named in a comment first', '% \\documentclass{book}\n\\documentclass{article}', 'article'],
    ['a comment after the class', '\\documentclass{IEEEtran} % journal mode', 'IEEEtran'],
    ['a percent sign escaped before the class', '\\def\\x{100\\%} \\documentclass{memoir}', 'memoir'],
    ['a class only in a comment', '%\\documentclass{article}\n\\input{body}', undefined],
    ['no class at all', '\\input{body}', undefined],
  ])('%s', (_, source, expected) => {
    expect(documentClassOf(source)).toBe(expected);
  });
});

describe('kindOfClass', () => {
  it.each([
    ['acmart', 'paper'],
    ['revtex4-2', 'paper'],
    ['elsarticle', 'paper'],
    ['memoir', 'book'],
    ['ltxdoc', 'manual'],
    ['beamer', 'slides'],
    ['unswthesis', 'thesis'],
    ['yazd-thesis', 'thesis'],
    ['hfutexam', 'other'],
  ])('%s is a %s', (documentClass, kind) => {
    expect(kindOfClass(documentClass)).toBe(kind);
  });
});

describe('sourceClassBeside', () => {
  const folder = mkdtempSync(join(tmpdir(), 'pdf-corpus-class-'));

  it.each([
    ['a plain source', 'plain', (text: string) => writeFileSync(join(folder, 'plain.tex'), text), 'scrbook'],
    ['a gzipped source', 'zipped', (text: string) => writeFileSync(join(folder, 'zipped.tex.gz'), gzipSync(text)), 'scrbook'],
    ['no source', 'alone', () => undefined, undefined],
  ])('reads %s', (_, stem, write, expected) => {
    write('\\documentclass[a4paper]{scrbook}\n');
    writeFileSync(join(folder, `${stem}.pdf`), '%PDF-1.5');
    expect(sourceClassBeside(join(folder, `${stem}.pdf`))).toBe(expected);
  });
});
