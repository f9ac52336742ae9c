// Generated covers for books without a cover image: a palette chosen by a hash of the title, so a
// book keeps its colours whatever the letter case or surrounding spaces of its title.

export interface CoverPalette {
  id: 'ink-teal' | 'amber' | 'plum' | 'rust' | 'slate' | 'forest';
  from: string;
  to: string;
  ink: string;
}

export const coverPalettes: readonly CoverPalette[] = [
  { id: 'ink-teal', from: '#2a6474', to: '#1c4a58', ink: '#eef5f6' },
  { id: 'amber', from: '#8a6420', to: '#63460f', ink: '#fdf6e8' },
  { id: 'plum', from: '#5c5470', to: '#423c52', ink: '#efecf5' },
  { id: 'rust', from: '#7a4a3a', to: '#573225', ink: '#f7ede7' },
  { id: 'slate', from: '#48566a', to: '#333e4e', ink: '#eef1f6' },
  { id: 'forest', from: '#3f5a46', to: '#2c4132', ink: '#eaf2ec' },
];

/** 32-bit FNV-1a over the UTF-16 code units of `text`, read unsigned. */
export function fnv1a32(text: string): number {
  let hash = 2166136261;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

export function coverPaletteFor(title: string): CoverPalette {
  return coverPalettes[fnv1a32(title.trim().toLocaleLowerCase('en')) % coverPalettes.length];
}
