// The view's pieces of geometry as the graphics card takes them: the indices of the layers
// shown, each corner's colour, and the colour of each layer.
import * as THREE from 'three';

// One colour per layer, far from its neighbours' (steps of the golden ratio round the hues).
export function layerColour(index) {
  return new THREE.Color().setHSL((index * 0.618034) % 1, 0.7, 0.55);
}

// The indices of a piece, for the layers shown. Faces (four corners each): two triangles per
// face and its four edges (a triangle's fourth corner is its first again: its second triangle
// and its last edge are then empty). Segments: their two ends.
export function pieceIndices(piece, hidden) {
  let corners = 0;
  for (const [layer, , count] of piece.ranges) if (!hidden.has(layer)) corners += count;
  const Type = piece.floats.length / 3 > 65535 ? Uint32Array : Uint16Array;
  if (!piece.faces) {
    const ends = new Type(corners);
    let e = 0;
    for (const [layer, first, count] of piece.ranges) {
      if (hidden.has(layer)) continue;
      for (let c = first; c < first + count; ++c) ends[e++] = c;
    }
    return { ends };
  }
  const triangles = new Type((corners / 4) * 6);
  const edges = new Type((corners / 4) * 8);
  let t = 0;
  let e = 0;
  for (const [layer, first, count] of piece.ranges) {
    if (hidden.has(layer)) continue;
    for (let c = first; c < first + count; c += 4) {
      triangles[t++] = c; triangles[t++] = c + 1; triangles[t++] = c + 2;
      triangles[t++] = c; triangles[t++] = c + 2; triangles[t++] = c + 3;
      edges[e++] = c; edges[e++] = c + 1; edges[e++] = c + 1; edges[e++] = c + 2;
      edges[e++] = c + 2; edges[e++] = c + 3; edges[e++] = c + 3; edges[e++] = c;
    }
  }
  return { triangles, edges };
}

// Each corner's colour, its layer's.
export function cornerColours(piece, palette) {
  const colours = new Uint8Array(piece.floats.length);
  for (const [layer, first, count] of piece.ranges) {
    const [r, g, b] = palette[layer];
    for (let corner = first; corner < first + count; ++corner) {
      colours[corner * 3] = r;
      colours[corner * 3 + 1] = g;
      colours[corner * 3 + 2] = b;
    }
  }
  return colours;
}
