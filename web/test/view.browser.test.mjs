// The page's 3D view: drawn, and different for two models; its budget and sample; the file it
// shows; its toolbar, keys, snapshot and exports.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { card, convertNatively, download, waitForResults } from './harness.mjs';
import { binary, newPage, root, scratch, work } from './session.mjs';
import { canvasPicture, drawingFacts, grouped, waitForView, workload } from './checks.mjs';

test('the view draws the model, and two models look different', async () => {
  const { page } = await newPage();
  await page.setInputFiles('#files', [join(root, 'examples/cube.mdl')]);
  await waitForResults(page, ['cube.mdl']);
  await waitForView(page, 'cube.mdl');
  const cube = await canvasPicture(page);
  assert.ok(cube.drawn > 1000, `the cube covers ${cube.drawn} pixels`);
  assert.equal(await page.locator('#legend input[type=checkbox]').count(), 1);
  await page.setInputFiles('#files', [join(root, 'examples/prism.mdl')]);
  await waitForResults(page, ['prism.mdl']);
  await waitForView(page, 'prism.mdl');
  const prism = await canvasPicture(page);
  assert.ok(prism.drawn > 1000);
  assert.notEqual(prism.hash, cube.hash);
  // Each result can be shown again.
  await page.getByRole('button', { name: 'Show cube.mdl in the 3D view' }).click();
  await waitForView(page, 'cube.mdl');
  assert.equal((await canvasPicture(page)).hash, cube.hash);
  // Hiding the only layer leaves the background.
  await page.locator('#legend input[type=checkbox]').first().uncheck();
  assert.equal((await canvasPicture(page)).drawn, 0);
});

test('past the view\'s budget the converter keeps an even sample, and the note says what share is shown', async () => {
  const model = workload('dense', '16M');
  const opened = await newPage({}, '/?view-budget=100000');
  const { page } = opened;
  await page.setInputFiles('#files', [model]);
  await waitForResults(page, [basename(model)]);
  await waitForView(page, basename(model));
  const { primitives, shownPrimitives } = await card(page, basename(model)).evaluate((c) => ({
    primitives: Number(c.dataset.primitives), shownPrimitives: Number(c.dataset.shownPrimitives),
  }));
  // Halved each time it overflows, the sample holds between half the budget and the budget.
  assert.ok(shownPrimitives <= 100000 && shownPrimitives > 50000, `${shownPrimitives} kept of ${primitives}`);
  assert.ok(primitives > 600000);
  assert.match(await card(page, basename(model)).locator('.share').innerText(),
    new RegExp(`an even sample: ${grouped(shownPrimitives)} of ${grouped(primitives)} segments and faces`));
  assert.match(await page.locator('#view-note').innerText(), /^Showing dense-16M\.mdl: an even sample of [\d.]+ % of its segments and faces/);
});

test('the view always shows the file its note names, and is cleared when that file has nothing to show', async () => {
  // Records, but no entity: a pen record alone.
  const empty = join(work, 'nothing.mdl');
  writeFileSync(empty, Buffer.concat([Buffer.alloc(6001), Buffer.from([0x0f, 0x00, 0x01, 0x00])]));
  const { page } = await newPage();
  await page.setInputFiles('#files', [join(root, 'examples/fan.mdl')]);
  await waitForResults(page, ['fan.mdl']);
  await waitForView(page, 'fan.mdl');
  const fan = await canvasPicture(page);
  assert.ok(fan.drawn > 1000);
  await page.setInputFiles('#files', [empty]);
  await waitForResults(page, ['nothing.mdl']);
  await waitForView(page, 'nothing.mdl');
  assert.equal((await canvasPicture(page)).drawn, 0, 'the fan is gone');
  assert.equal(await page.locator('#legend input').count(), 0);
  assert.match(await page.locator('#view-note').innerText(), /^nothing\.mdl: the drawing holds no entities/);
  // Chosen in the list, the fan comes back, and the view comes into sight.
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  await page.getByRole('button', { name: 'Show fan.mdl in the 3D view' }).click();
  await waitForView(page, 'fan.mdl');
  assert.equal((await canvasPicture(page)).hash, fan.hash);
  assert.match(await page.locator('#view-note').innerText(), /^Showing fan\.mdl/);
  assert.ok(await page.locator('#view').evaluate((canvas) => {
    const { top, bottom } = canvas.getBoundingClientRect();
    return top >= 0 && bottom <= window.innerHeight;
  }), 'the view is in sight');
});

// The width, height and first bytes of a PNG file.
function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG file');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the view\'s toolbar and keys: each action changes the picture, and fit brings the first one back; snapshot and exports', async () => {
  const model = join(root, 'examples/layers.mdl');
  const { page } = await newPage();
  await page.setInputFiles('#files', [model]);
  await waitForResults(page, ['layers.mdl']);
  await waitForView(page, 'layers.mdl');
  const fitted = await canvasPicture(page);
  const tool = (name) => page.getByRole('toolbar', { name: 'View tools' }).getByRole('button', { name, exact: true });
  // Toggles: on and off again.
  for (const name of ['Edges', 'Wireframe', 'Axes']) {
    await tool(name).click();
    assert.notEqual((await canvasPicture(page)).hash, fitted.hash, `${name} changes the picture`);
    await tool(name).click();
    assert.equal((await canvasPicture(page)).hash, fitted.hash, `${name} twice gives the picture back`);
  }
  assert.equal(await tool('Edges').getAttribute('aria-pressed'), 'true', 'edges are on by default');
  // Preset views differ from one another; iso is the fitted view.
  const presets = {};
  for (const name of ['Top', 'Front', 'Side', 'Iso']) {
    await tool(name).click();
    presets[name] = (await canvasPicture(page)).hash;
  }
  assert.equal(new Set(Object.values(presets)).size, 4);
  assert.equal(presets.Iso, fitted.hash);
  // Keys on the focused view; F, 0 and the Fit button each fit again.
  const canvas = page.locator('#view');
  await canvas.focus();
  const fits = [() => page.keyboard.press('f'), () => page.keyboard.press('0'), () => tool('Fit').click(), () => page.keyboard.press('F')];
  let round = 0;
  for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Shift+ArrowLeft', 'Shift+ArrowUp', '+', '-']) {
    await canvas.focus();
    await page.keyboard.press(key);
    assert.notEqual((await canvasPicture(page)).hash, fitted.hash, `${key} moves the view`);
    await canvas.focus();
    await fits[round++ % fits.length]();
    assert.equal((await canvasPicture(page)).hash, fitted.hash, `fit after ${key}`);
  }
  // The focus ring, reached by the keyboard from the toolbar.
  await tool('STL').focus();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'view');
  const ring = await canvas.evaluate((element) => {
    const style = getComputedStyle(element);
    return { width: parseFloat(style.outlineWidth), style: style.outlineStyle };
  });
  assert.ok(ring.width >= 3 && ring.style === 'solid', `focus ring ${JSON.stringify(ring)}`);

  // The snapshot: a PNG of the view's size.
  const snapshot = await download(page, tool('Snapshot (PNG)'));
  assert.equal(snapshot.name, 'layers.png');
  assert.deepEqual(pngSize(snapshot.bytes), await canvas.evaluate((element) => [element.width, element.height]));

  // The exports read back with three's own loaders: the converter's triangles and bounding box,
  // the GLB's in its axes (Y up: the drawing's x, z and -y).
  const native = convertNatively(binary, model);
  scratch.push(native.directory);
  const facts = drawingFacts(join(native.directory, 'layers.dxf'));
  assert.ok(facts.triangles > 0);
  const THREE = await import('three');
  const { GLTFLoader } = await import('three/examples/jsm/loaders/GLTFLoader.js');
  const { STLLoader } = await import('three/examples/jsm/loaders/STLLoader.js');
  // The faces' triangles and their box (the GLB's lines are left out: the box is the faces').
  const checkShape = (object, what, { min, max } = facts) => {
    let triangles = 0;
    const box = new THREE.Box3();
    object.updateWorldMatrix(false, true);
    object.traverse((node) => {
      if (!node.isMesh) return;
      triangles += (node.geometry.index ?? node.geometry.attributes.position).count / 3;
      box.expandByObject(node);
    });
    assert.equal(triangles, facts.triangles, `${what}: triangles`);
    for (let axis = 0; axis < 3; ++axis) {
      assert.ok(Math.abs(box.min.getComponent(axis) - min[axis]) < 1e-3, `${what}: box min`);
      assert.ok(Math.abs(box.max.getComponent(axis) - max[axis]) < 1e-3, `${what}: box max`);
    }
  };
  const glb = await download(page, tool('GLB'));
  assert.equal(glb.name, 'layers.glb');
  const gltf = await new Promise((resolve, reject) => {
    const bytes = glb.bytes.buffer.slice(glb.bytes.byteOffset, glb.bytes.byteOffset + glb.bytes.length);
    new GLTFLoader().parse(bytes, '', resolve, reject);
  });
  checkShape(gltf.scene, 'glTF', {
    min: [facts.min[0], facts.min[2], -facts.max[1]], max: [facts.max[0], facts.max[2], -facts.min[1]],
  });
  const stl = await download(page, tool('STL'));
  assert.equal(stl.name, 'layers.stl');
  const geometry = new STLLoader().parse(stl.bytes.buffer.slice(stl.bytes.byteOffset, stl.bytes.byteOffset + stl.bytes.length));
  checkShape(new THREE.Mesh(geometry), 'STL');
});
