// The even sample of a drawing's faces and segments that the view draws, so that each frame draws
// quickly whatever the drawing.

// How much the faces drawn may cover, in views filled: drawing time goes with the area the faces
// cover, and drawings of large faces that cross each other (as random ones do) would take seconds
// a frame even on a graphics card. Past it, an even sample of the faces is drawn.
const kCoverViews = 24;
// The same for segments: their total length, in diagonals of the drawing.
const kLineDiagonals = 2000;

// The pieces' faces and segments thinned evenly (every n-th of each) so that their total area
// and length, against the drawing's size, stay within kCoverViews and kLineDiagonals. Each pass
// over a piece waits for `pause` first, which yields to the page now and then and says whether
// to go on (null when the build was given up).
export async function thinFaces(pieces, pause) {
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (const { floats } of pieces) {
    if (!(await pause())) return null;
    for (let i = 0; i < floats.length; i += 3) {
      for (let axis = 0; axis < 3; ++axis) {
        const v = floats[i + axis];
        if (v < min[axis]) min[axis] = v;
        if (v > max[axis]) max[axis] = v;
      }
    }
  }
  const diagonal2 = [0, 1, 2].reduce((sum, axis) => sum + (max[axis] - min[axis]) ** 2, 0);
  const area = (f, at) => {
    // Half the length of the cross product of the diagonals: a quadrilateral's area.
    const p = [f[at + 6] - f[at], f[at + 7] - f[at + 1], f[at + 8] - f[at + 2]];
    const q = [f[at + 9] - f[at + 3], f[at + 10] - f[at + 4], f[at + 11] - f[at + 5]];
    return Math.hypot(p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]) / 2;
  };
  const length = (f, at) => Math.hypot(f[at + 3] - f[at], f[at + 4] - f[at + 1], f[at + 5] - f[at + 2]);
  // Per kind: how many, how much they cover against the limit, and so every how many is kept.
  const kinds = { true: { unit: 12, count: 0, cover: 0 }, false: { unit: 6, count: 0, cover: 0 } };
  for (const piece of pieces) {
    if (!(await pause())) return null;
    const kind = kinds[piece.faces];
    for (let at = 0; at < piece.floats.length; at += kind.unit) kind.cover += piece.faces ? area(piece.floats, at) : length(piece.floats, at);
    kind.count += piece.floats.length / kind.unit;
  }
  // A view filled by the fitted drawing shows about a third of its diagonal squared.
  kinds.true.stride = diagonal2 > 0 ? Math.ceil(kinds.true.cover / (diagonal2 / 3) / kCoverViews) : 1;
  kinds.false.stride = diagonal2 > 0 ? Math.ceil(kinds.false.cover / Math.sqrt(diagonal2) / kLineDiagonals) : 1;
  const all = kinds.true.count + kinds.false.count;
  if (kinds.true.stride <= 1 && kinds.false.stride <= 1) return { pieces, all, kept: all };
  let kept = 0;
  const thinned = [];
  for (const piece of pieces) {
    if (!(await pause())) return null;
    const kind = kinds[piece.faces];
    if (kind.stride <= 1) {
      kept += piece.floats.length / kind.unit;
      thinned.push(piece);
      continue;
    }
    const floats = new Float32Array(Math.ceil(piece.floats.length / kind.unit / kind.stride + 1) * kind.unit);
    const ranges = [];
    let used = 0;
    for (const [layer, first, count] of piece.ranges) {
      const start = used;
      for (let at = first * 3; at < (first + count) * 3; at += kind.unit) {
        kind.number = (kind.number ?? 0) + 1;
        if ((kind.number - 1) % kind.stride !== 0) continue;
        floats.set(piece.floats.subarray(at, at + kind.unit), used);
        used += kind.unit;
      }
      if (used > start) ranges.push([layer, start / 3, (used - start) / 3]);
    }
    kept += used / kind.unit;
    thinned.push({ ...piece, floats: floats.slice(0, used), ranges });
  }
  return { pieces: thinned.filter((piece) => piece.floats.length > 0), all, kept };
}
