// The font stacks name faces this machine's setup installs: the Latin face and the Traditional
// Chinese face that open each stack resolve to themselves, so neither Latin nor Chinese text
// falls back to a face nobody chose (DejaVu Sans, Droid Sans Fallback).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const theme = readFileSync(new URL('./theme.css', import.meta.url), 'utf8');

function stack(property: string): string[] {
  const match = new RegExp(`${property}:\\s*([^;]+);`).exec(theme);
  if (!match) throw new Error(`${property} is not defined in theme.css`);
  return match[1]!.split(',').map((name) => name.trim().replace(/^'|'$/g, ''));
}

/** The family names fontconfig resolves a pattern to. */
const resolved = (pattern: string) => execFileSync('fc-match', ['-f', '%{family}', pattern], { encoding: 'utf8' }).split(',');

describe('font stacks', () => {
  it.each([
    ['--font-ui', 'Noto Sans', 'Noto Sans CJK TC'],
    ['--font-reading', 'Noto Serif', 'Noto Serif CJK TC'],
  ])('%s opens with an installed Latin face and its matching Chinese face', (property, latin, chinese) => {
    const families = stack(property);
    expect(families.slice(0, 2)).toEqual([latin, chinese]);
    expect(resolved(latin)).toContain(latin);
    expect(resolved(chinese)).toContain(chinese);
    // The Chinese face covers Traditional Chinese text.
    expect(resolved(`${chinese}:lang=zh-tw`)).toContain(chinese);
  });
});
