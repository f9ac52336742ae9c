// In the page: whether the window's text face draws Traditional Chinese with real glyphs. A face
// without them draws every character as the same box; two different characters then paint the same
// pixels as a code point that no font has.
export const CJK_GLYPHS_DRAWN = `
  const canvas = document.createElement('canvas');
  canvas.width = 64; canvas.height = 64;
  const context = canvas.getContext('2d');
  const family = getComputedStyle(document.body).fontFamily;
  const paint = (text) => {
    context.clearRect(0, 0, 64, 64);
    context.font = '40px ' + family;
    context.fillStyle = '#000';
    context.fillText(text, 4, 48);
    return Array.from(context.getImageData(0, 0, 64, 64).data).join(',');
  };
  const missing = paint('\\u{10FFFD}');
  const first = paint('覽');
  const second = paint('帆');
  return first !== missing && second !== missing && first !== second;
`;
