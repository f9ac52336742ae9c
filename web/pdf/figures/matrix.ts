/** The six numbers (a, b, c, d, e, f) of a PDF transformation. */
export type Matrix = readonly [number, number, number, number, number, number];

/** A box in some user space: left, top, right and bottom edges (top < bottom in a y-down space). */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const identityMatrix: Matrix = [1, 0, 0, 1, 0, 0];

/** The matrix that applies `n` first and then `m`. */
export function multiplyMatrix(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[2] * n[1],
    m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3],
    m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4],
    m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

export function transformPoint(m: Matrix, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

/** The bounding box of a box's four corners under `m`. */
export function boxBounds(box: Box, m: Matrix): Box {
  const [a, b, c, d, e, f] = m;
  const x1 = a * box.left + c * box.top + e;
  const y1 = b * box.left + d * box.top + f;
  const x2 = a * box.right + c * box.top + e;
  const y2 = b * box.right + d * box.top + f;
  const x3 = a * box.left + c * box.bottom + e;
  const y3 = b * box.left + d * box.bottom + f;
  const x4 = a * box.right + c * box.bottom + e;
  const y4 = b * box.right + d * box.bottom + f;
  return {
    left: Math.min(x1, x2, x3, x4),
    top: Math.min(y1, y2, y3, y4),
    right: Math.max(x1, x2, x3, x4),
    bottom: Math.max(y1, y2, y3, y4),
  };
}

/** The bounding box of the unit square under `m`: where an image painted under `m` lands. */
export function unitSquareBounds(m: Matrix): Box {
  return boxBounds({ left: 0, top: 0, right: 1, bottom: 1 }, m);
}

/** Six finite numbers from an operator's arguments, or nothing. */
export function matrixFrom(values: unknown): Matrix | undefined {
  if (values === null || typeof values !== 'object') return undefined;
  const list = values as ArrayLike<unknown>;
  if (typeof list.length !== 'number' || list.length < 6) return undefined;
  const numbers = Array.from({ length: 6 }, (_, i) => list[i]);
  if (!numbers.every((n): n is number => typeof n === 'number' && Number.isFinite(n))) return undefined;
  return numbers as unknown as Matrix;
}
