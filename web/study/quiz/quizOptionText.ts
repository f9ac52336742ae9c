// The letters of a quiz's choices, and a choice's text without the letter the service sometimes
// writes into it ("A. …", "（B）…"), so a choice never reads "A  A.".

export const optionLetters = ['A', 'B', 'C', 'D'] as const;

/** A leading marker of the given letter: "A.", "A．", "A、", "A)", "(A)", "（A）", "A:" or "A：", with the spaces after it. */
function markerOf(letter: string): RegExp {
  return new RegExp(`^\\s*(?:[(（]\\s*${letter}\\s*[)）]|${letter}\\s*[.．、)）:：])\\s*`, 'u');
}

/** The text of choice `index` without its own letter marker; a text that is only the marker stays as it is. */
export function optionText(option: string, index: number): string {
  const letter = optionLetters[index];
  if (!letter) return option;
  const stripped = option.replace(markerOf(letter), '');
  return stripped.trim() === '' ? option : stripped;
}
