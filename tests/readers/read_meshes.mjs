// The mesh files as two readers of the web see them: the Khronos glTF validator (its counts of
// errors and warnings, and the first few messages) and three's GLTFLoader, OBJLoader and
// STLLoader (per object, its triangles and segments, and the bounding box of them all). Takes
// the files' paths as arguments and prints one JSON object keyed by path.
import fs from 'node:fs';
import validator from 'gltf-validator';
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';

function counted(root) {
  const objects = {};
  const box = new THREE.Box3();
  root.updateMatrixWorld(true);
  root.traverse((object) => {
    if (!object.geometry) return;
    const geometry = object.geometry;
    const items = geometry.index ? geometry.index.count : geometry.attributes.position.count;
    // The object of the layer: OBJ's object or group itself, glTF's node (the primitives' parent
    // when there are two; the loader gives its name with an underscore for the blank).
    let owner = object;
    while (owner.parent && owner.parent !== root) owner = owner.parent;
    const name = owner.name.replace(/^layer_/, 'layer ');
    objects[name] ??= { triangles: 0, segments: 0 };
    if (object.isLineSegments) objects[name].segments += items / 2;
    else if (object.isMesh) objects[name].triangles += items / 3;
    geometry.computeBoundingBox();
    box.union(geometry.boundingBox.clone().applyMatrix4(object.matrixWorld));
  });
  return { objects, box: box.isEmpty() ? null : [box.min.toArray(), box.max.toArray()] };
}

function parseGltf(bytes) {
  return new Promise((resolve, reject) => {
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    new GLTFLoader().parse(buffer, '', (gltf) => resolve(gltf.scene), reject);
  });
}

const results = {};
for (const path of process.argv.slice(2)) {
  const bytes = fs.readFileSync(path);
  const result = {};
  if (path.endsWith('.glb')) {
    const report = await validator.validateBytes(new Uint8Array(bytes), { maxIssues: 10 });
    result.validator = {
      errors: report.issues.numErrors,
      warnings: report.issues.numWarnings,
      messages: report.issues.messages.filter((m) => m.severity <= 1).map((m) => m.message),
    };
    result.three = counted(await parseGltf(bytes));
  } else if (path.endsWith('.obj')) {
    result.three = counted(new OBJLoader().parse(bytes.toString('utf8')));
  } else if (path.endsWith('.stl')) {
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    result.three = counted(new THREE.Mesh(new STLLoader().parse(buffer)));
  }
  results[path] = result;
}
process.stdout.write(JSON.stringify(results));
