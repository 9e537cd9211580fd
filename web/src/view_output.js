// What the view gives away: a PNG of its picture with the legend of the layers shown drawn in
// its corner, and the shown faces as one mesh for three.js's exporters.
import * as THREE from 'three';
import { layerColour } from './view_pieces.js';

// The view as a PNG, with the legend drawn in its corner.
export function snapshotPicture(canvas, layers, hidden) {
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const scale = window.devicePixelRatio || 1;
  const line = 18 * scale;
  const listed = layers.map((layer, index) => ({ ...layer, index })).filter((layer) => !hidden.has(layer.index));
  const shownLayers = listed.slice(0, 20);
  if (listed.length > shownLayers.length) shownLayers.push({ name: `and ${listed.length - 20} more`, index: -1 });
  if (shownLayers.length > 0) {
    context.font = `${13 * scale}px sans-serif`;
    const width = Math.max(...shownLayers.map((layer) => context.measureText(layer.index >= 0 ? `layer ${layer.name}` : layer.name).width)) + 34 * scale;
    const x = copy.width - width - 8 * scale;
    context.fillStyle = 'rgba(255,255,255,0.9)';
    context.fillRect(x, 8 * scale, width, line * shownLayers.length + 8 * scale);
    shownLayers.forEach((layer, row) => {
      const y = 12 * scale + row * line;
      if (layer.index >= 0) {
        context.fillStyle = `#${layerColour(layer.index).getHexString()}`;
        context.fillRect(x + 6 * scale, y + 3 * scale, 12 * scale, 12 * scale);
      }
      context.fillStyle = '#222';
      context.textBaseline = 'top';
      context.fillText(layer.index >= 0 ? `layer ${layer.name}` : layer.name, x + 24 * scale, y + 2 * scale);
    });
  }
  return new Promise((resolve) => copy.toBlob(resolve, 'image/png'));
}

// The shown faces as one mesh of triangles (a triangle face is one, a four-cornered face two),
// for the exporters.
export function exportMesh(pieces, hidden) {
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
