// What the view's mesh exports take: the faces shown.
import * as THREE from 'three';

// The faces of `pieces` on the layers not `hidden`, as one mesh of triangles (a triangle face is
// one, a four-cornered face two), for the exporters.
export function facesMesh(pieces, hidden) {
  const corners = [];
  for (const piece of pieces) {
    if (!piece.faces) continue;
    const floats = piece.floats;
    for (const [layer, first, count] of piece.ranges) {
      if (hidden.has(layer)) continue;
      for (let at = first * 3; at < (first + count) * 3; at += 12) {
        for (let i = 0; i < 9; ++i) corners.push(floats[at + i]);
        const triangle = floats[at + 9] === floats[at] && floats[at + 10] === floats[at + 1] && floats[at + 11] === floats[at + 2];
        if (!triangle) {
          for (const i of [0, 1, 2, 6, 7, 8, 9, 10, 11]) corners.push(floats[at + i]);
        }
      }
    }
  }
  const group = new THREE.Group();
  if (corners.length > 0) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(corners), 3));
    geometry.computeVertexNormals();
    const mesh = new THREE.Mesh(geometry, new THREE.MeshStandardMaterial({ color: 0xb0b0b0 }));
    mesh.name = 'faces';
    group.add(mesh);
  }
  return group;
}
