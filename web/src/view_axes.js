// The drawing's x, y and z axes from the corner of its box, in the view's neutral colour and
// dashed, each with its letter, so that no axis can be taken for a layer (layers have saturated
// colours and solid lines).
import * as THREE from 'three';

function axisLabel(text, colour) {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 64;
  const context = canvas.getContext('2d');
  context.fillStyle = colour;
  context.font = 'bold 48px sans-serif';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillText(text, 32, 32);
  const sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: new THREE.CanvasTexture(canvas), depthTest: false }));
  sprite.userData.axis = text;
  return sprite;
}

function dispose(group) {
  group.traverse((object) => {
    object.geometry?.dispose();
    object.material?.map?.dispose();
    object.material?.dispose();
  });
  group.clear();
}

// Puts the axes of `box` into `group` (emptied first), drawn in `colour` (a CSS colour).
export function placeAxes(group, box, colour) {
  dispose(group);
  if (box.isEmpty()) return;
  const size = box.getSize(new THREE.Vector3()).length() * 0.35 || 1;
  const ends = [];
  for (const direction of [[1, 0, 0], [0, 1, 0], [0, 0, 1]]) ends.push(0, 0, 0, ...direction.map((v) => v * size));
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(ends, 3));
  const lines = new THREE.LineSegments(geometry, new THREE.LineDashedMaterial({
    color: colour, dashSize: size / 16, gapSize: size / 24, depthTest: false,
  }));
  lines.computeLineDistances();
  lines.renderOrder = 1;
  group.add(lines);
  for (const [text, direction] of [['x', [1, 0, 0]], ['y', [0, 1, 0]], ['z', [0, 0, 1]]]) {
    const label = axisLabel(text, colour);
    label.position.set(...direction).multiplyScalar(size * 1.12);
    label.scale.setScalar(size * 0.15);
    label.renderOrder = 2;
    group.add(label);
  }
  group.position.copy(box.min);
}
