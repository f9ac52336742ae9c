// The path of an edge drawn in straight runs: through its points, each corner rounded.
const cornerRadius = 8;

/** An orthogonal path through the given points, its corners rounded. */
export function roundedPath(points: readonly (readonly [number, number])[]): string {
  const parts = [`M ${points[0][0]} ${points[0][1]}`];
  for (let index = 1; index < points.length - 1; index += 1) {
    const [x, y] = points[index];
    const [px, py] = points[index - 1];
    const [nx, ny] = points[index + 1];
    const before = Math.min(cornerRadius, Math.hypot(x - px, y - py) / 2);
    const after = Math.min(cornerRadius, Math.hypot(nx - x, ny - y) / 2);
    const inX = x - Math.sign(x - px) * before;
    const inY = y - Math.sign(y - py) * before;
    const outX = x + Math.sign(nx - x) * after;
    const outY = y + Math.sign(ny - y) * after;
    parts.push(`L ${inX} ${inY}`, `Q ${x} ${y} ${outX} ${outY}`);
  }
  const [lastX, lastY] = points[points.length - 1];
  parts.push(`L ${lastX} ${lastY}`);
  return parts.join(' ');
}
