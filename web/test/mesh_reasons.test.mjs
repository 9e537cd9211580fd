// Why a model's mesh holds nothing (src/downloads.js), as its card and the view's toolbar say,
// without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { meshReason } from '../src/downloads.js';

const whole = { triangles: 12, trianglesDropped: 0, glbFits: true, held: true };

test('each mesh kind says why it is empty, and nothing when it holds the drawing', () => {
  const cases = [
    [whole, 'glb', ''],
    [whole, 'obj', ''],
    [whole, 'mtl', ''],
    [whole, 'stl', ''],
    [{ ...whole, triangles: 0 }, 'stl', /^No triangle for the STL: the drawing has no face, /],
    [{ ...whole, triangles: 0, trianglesDropped: 3 }, 'stl', /no face with three distinct corners/],
    [{ ...whole, triangles: 0 }, 'glb', ''],
    [{ ...whole, glbFits: false }, 'glb', /^No GLB: the meshes are larger than a GLB can hold/],
    [{ ...whole, held: false }, 'glb', /^No GLB: .* larger than the page can hold; .*--format glb\)\.$/],
    [{ ...whole, held: false }, 'obj', /^No OBJ: .*--format obj\)\.$/],
    [{ ...whole, held: false }, 'mtl', /^No MTL: .*--format obj\)\.$/],
    [{ ...whole, held: false }, 'stl', ''],
  ];
  for (const [meshes, kind, expected] of cases) {
    const reason = meshReason({ meshes }, kind);
    if (expected instanceof RegExp) assert.match(reason, expected, `${kind} of ${JSON.stringify(meshes)}`);
    else assert.equal(reason, expected, `${kind} of ${JSON.stringify(meshes)}`);
  }
});
