// The page's meshes, made when first asked for: the command line's files byte for byte (from the
// card, the view's exports and the zip), the controls busy meanwhile, a failure said, the
// exports' disabled states and the STL's reason, the meshes chosen for the zip, and the view's
// axes as CAD names them.
import assert from 'node:assert/strict';
import { appendFileSync, copyFileSync, mkdtempSync, utimesSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { unzipSync } from 'fflate';
import { card, download, linkBytes, waitForResults } from './harness.mjs';
import { scratch } from './session.mjs';
import { downloadZip, exampleModels, nativeMeshes, workload } from './checks.mjs';
import { example, kDesk, pageWith, tool } from './places.mjs';

const kMeshes = ['glb', 'obj', 'mtl', 'stl'];

// A mixed model whose layers come back after others, a model of lines alone, and the cube.
const models = () => [workload('mixed', '1M'), example('wireframe'), example('cube')];

test('each card\'s meshes are made when first asked for, the command line\'s files byte for byte, and named as it names them', async () => {
  const all = models();
  const page = await pageWith(kDesk, all);
  // The drawing's pass makes no mesh: each card offers buttons for them, and the STL's reason
  // for a model of lines alone is known already.
  assert.equal(await page.locator('a[data-output="glb"], a[data-output="obj"], a[data-output="stl"]').count(), 0);
  assert.match(await card(page, 'wireframe.mdl').locator('.meshes').innerText(), /No triangle for the STL: the drawing has no face/);
  assert.equal(await card(page, 'wireframe.mdl').getByRole('button', { name: 'Make and download the STL of wireframe.mdl' })
    .getAttribute('aria-disabled'), 'true');
  for (const [name, native] of nativeMeshes(all)) {
    assert.equal(native.size, 4, `${name}: the command line's meshes`);
    const button = card(page, name).getByRole('button', { name: `Make and download the GLB of ${name}` });
    // The button is busy from the click until the meshes are made (seen however fast they come).
    await button.evaluate((node) => {
      window.busySeen = [];
      new MutationObserver(() => window.busySeen.push(node.getAttribute('aria-busy'))).observe(node, { attributes: true });
    });
    const glb = await download(page, button);
    assert.ok(glb.bytes.equals(native.get(glb.name)), `${name}: the GLB made on the click`);
    assert.deepEqual(await page.evaluate(() => window.busySeen), ['true'], `${name}: busy while the meshes were made`);
    const shown = new Map();
    for (const kind of kMeshes) {
      const { name: file, bytes } = await linkBytes(card(page, name).locator(`a[download][data-output="${kind}"]`));
      shown.set(file, bytes);
    }
    assert.deepEqual([...shown.keys()].sort(), [...native.keys()], `${name}: the names`);
    for (const [file, bytes] of native) assert.ok(bytes.equals(shown.get(file)), `${name}: ${file}`);
  }
  // Once made, the model of lines alone still says why its STL is empty.
  assert.match(await card(page, 'wireframe.mdl').locator('.meshes').innerText(), /No triangle for the STL: the drawing has no face/);
  assert.doesNotMatch(await card(page, 'cube.mdl').locator('.meshes').innerText(), /No triangle/);
});

test('meshes that cannot be made say why on the card, and the buttons try again', async () => {
  // A model read from the disk: changed there after its conversion, the browser refuses to read
  // it again.
  const directory = mkdtempSync(join(tmpdir(), 'quelmor-changed-'));
  scratch.push(directory);
  const model = join(directory, 'cube.mdl');
  copyFileSync(example('cube'), model);
  const page = await pageWith(kDesk, [model]);
  appendFileSync(model, Buffer.alloc(16));
  utimesSync(model, new Date(), new Date(Date.now() + 60000));
  await card(page, 'cube.mdl').getByRole('button', { name: 'Make the OBJ and MTL of cube.mdl' }).click();
  const status = card(page, 'cube.mdl').locator('.mesh-status');
  await status.filter({ hasText: 'could not be made' }).waitFor();
  assert.match(await status.innerText(), /^The meshes could not be made in the browser \(.+\); try again, or use the command line/);
  for (const button of await card(page, 'cube.mdl').locator('.meshes button').all()) {
    assert.equal(await button.getAttribute('aria-busy'), null);
  }
  assert.equal(await page.locator('a[data-output="obj"]').count(), 0);
  // The file is shown: the line under the view says it too.
  assert.match(await page.locator('#export-status').innerText(), /^The meshes of cube\.mdl could not be made in the browser \(.+\)\.$/);
  // Asked again, the page tries again (and fails again: the file is still changed).
  await status.evaluate((node) => {
    window.statusSeen = [];
    new MutationObserver(() => window.statusSeen.push(node.textContent)).observe(node, { childList: true, characterData: true, subtree: true });
  });
  await card(page, 'cube.mdl').getByRole('button', { name: 'Make and download the GLB of cube.mdl' }).click();
  await page.waitForFunction(() => /could not be made/.test(window.statusSeen.at(-1)));
  assert.match((await page.evaluate(() => window.statusSeen))[0], /^Making the meshes/);
});

test('the view\'s exports: disabled while nothing is shown, the file shown otherwise; the STL of a drawing without faces is disabled and says why', async () => {
  const page = await pageWith(kDesk);
  const exports = ['GLB', 'OBJ', 'STL'];
  const note = page.locator('#export-note');
  const states = () => Promise.all(exports.map((name) => tool(page, name).getAttribute('aria-disabled')));
  assert.deepEqual(await states(), ['true', 'true', 'true'], 'nothing shown');
  const all = [example('wireframe'), example('cube')];
  const natives = nativeMeshes(all);
  await page.setInputFiles('#files', all);
  await waitForResults(page, all.map((model) => basename(model)));
  for (const [name, shown] of [['wireframe.mdl', ['true']], ['cube.mdl', []]]) {
    await page.getByRole('button', { name: `Show ${name} in the 3D view` }).click();
    await page.waitForFunction((wanted) => document.getElementById('view').dataset.shows === wanted &&
      document.getElementById('view').dataset.state === 'shown', name);
    const faceless = shown.length > 0;
    assert.deepEqual(await states(), ['false', 'false', faceless ? 'true' : 'false'], name);
    // The reason is visible text under the view, and the buttons' description.
    assert.equal(await note.isVisible(), faceless, name);
    for (const name_ of exports) assert.equal(await tool(page, name_).getAttribute('aria-describedby'), 'export-note');
    if (faceless) assert.match(await note.innerText(), /^No triangle for the STL: the drawing has no face, and STL holds faces only\.$/);
    const native = natives.get(name);
    const stem = name.replace(/\.mdl$/, '');
    // The first export makes the meshes, the button busy and the status line saying so
    // meanwhile; the second finds them made.
    await tool(page, 'GLB').evaluate((node) => {
      window.busySeen = [];
      const status = document.getElementById('export-status');
      window.busyWatch?.disconnect();
      window.busyWatch = new MutationObserver(() => window.busySeen.push([node.getAttribute('aria-busy'), status.textContent]));
      window.busyWatch.observe(node, { attributes: true, attributeFilter: ['aria-busy'] });
    });
    for (const round of ['made', 'kept']) {
      const glb = await download(page, tool(page, 'GLB'));
      assert.equal(glb.name, `${stem}.glb`);
      assert.ok(glb.bytes.equals(native.get(glb.name)), `${name}: the GLB ${round}`);
      assert.deepEqual(await page.evaluate(() => window.busySeen), [['true', `Making the meshes of ${name}: a second pass over the model…`],
        [null, '']], `${name}: busy once`);
      assert.equal(await page.locator('#export-status').isVisible(), false);
    }
    if (!faceless) {
      const stl = await download(page, tool(page, 'STL'));
      assert.ok(stl.bytes.equals(native.get(`${stem}.stl`)), `${name}: the STL`);
    }
  }
  // A click on the disabled STL does nothing.
  await page.getByRole('button', { name: 'Show wireframe.mdl in the 3D view' }).click();
  await page.waitForFunction(() => document.getElementById('view').dataset.shows === 'wireframe.mdl' &&
    document.getElementById('view').dataset.state === 'shown');
  let downloads = 0;
  page.on('download', () => ++downloads);
  await tool(page, 'STL').dispatchEvent('click');
  await download(page, tool(page, 'GLB'));
  assert.equal(downloads, 1, 'only the GLB downloaded');
});

test('the OBJ and its MTL, once made, are a link each, on the card and under the view, and no download starts without its click', async () => {
  const all = [example('cube'), example('wireframe')];
  const natives = nativeMeshes(all);
  const page = await pageWith(kDesk, all);
  const downloads = [];
  page.on('download', (event) => downloads.push(event.suggestedFilename()));
  const files = page.locator('#export-files');
  const linkedBytes = async (where) => {
    const shown = new Map();
    for (const link of await where.locator('a[download]').all()) {
      const { name, bytes } = await linkBytes(link);
      shown.set(name, bytes);
    }
    return shown;
  };
  // From the view, the meshes not made yet (the pass may be long), then made already.
  await page.getByRole('button', { name: 'Show cube.mdl in the 3D view' }).click();
  await page.waitForFunction(() => document.getElementById('view').dataset.shows === 'cube.mdl' &&
    document.getElementById('view').dataset.state === 'shown');
  for (const round of ['made', 'kept']) {
    await tool(page, 'OBJ').dispatchEvent('click');
    await files.filter({ hasText: 'The OBJ of cube.mdl is ready, a click for each file: cube.obj' }).waitFor();
    const shown = await linkedBytes(files);
    assert.deepEqual([...shown.keys()], ['cube.obj', 'cube.mtl'], round);
    for (const [name, bytes] of shown) assert.ok(bytes.equals(natives.get('cube.mdl').get(name)), `${round}: ${name}`);
  }
  // Each link downloads its file on its own click; nothing else was downloaded.
  for (const name of ['cube.obj', 'cube.mtl']) {
    const { bytes } = await download(page, files.getByRole('link', { name: new RegExp(`^Download ${name.replace('.', '\\.')} of cube\\.mdl`) }));
    assert.ok(bytes.equals(natives.get('cube.mdl').get(name)), name);
  }
  assert.deepEqual(downloads, ['cube.obj', 'cube.mtl']);
  // From a card: its links take the buttons' place, and the line under the view is for the file
  // shown only.
  await card(page, 'wireframe.mdl').getByRole('button', { name: 'Make the OBJ and MTL of wireframe.mdl' }).click();
  const meshLine = card(page, 'wireframe.mdl').locator('.meshes');
  await meshLine.locator('a[data-output="mtl"]').waitFor();
  const carded = await linkedBytes(meshLine);
  for (const name of ['wireframe.obj', 'wireframe.mtl']) assert.ok(carded.get(name).equals(natives.get('wireframe.mdl').get(name)), name);
  await page.getByRole('button', { name: 'Show wireframe.mdl in the 3D view' }).click();
  await page.waitForFunction(() => document.getElementById('view').dataset.shows === 'wireframe.mdl' &&
    document.getElementById('view').dataset.state === 'shown');
  assert.equal(await files.isVisible(), false, 'the cube\'s links go with the cube');
  assert.deepEqual(downloads, ['cube.obj', 'cube.mtl']);
});

test('Download all holds the drawings with the meshes chosen, made for it one model after another, each the command line\'s', async () => {
  const all = [...exampleModels(), workload('mixed', '1M')];
  const page = await pageWith(kDesk, all);
  const natives = nativeMeshes(all);
  const choose = async (kinds) => {
    for (const box of await page.locator('#zip-meshes input').all()) await box.setChecked(kinds.includes(await box.getAttribute('value')));
  };
  const cases = [
    { kinds: [], files: (stem) => [`${stem}.dxf`, `${stem}.listing.txt`, 'Dbg.txt'] },
    { kinds: ['glb', 'stl'], files: (stem) => [`${stem}.dxf`, `${stem}.glb`, `${stem}.listing.txt`, `${stem}.stl`, 'Dbg.txt'] },
    { kinds: ['obj'], files: (stem) => [`${stem}.dxf`, `${stem}.listing.txt`, `${stem}.mtl`, `${stem}.obj`, 'Dbg.txt'] },
  ];
  for (const { kinds, files } of cases) {
    await choose(kinds);
    const zip = unzipSync(new Uint8Array((await downloadZip(page)).bytes));
    const expected = all.flatMap((model) => files(basename(model, '.mdl')).map((file) => `${basename(model)}/${file}`)).sort();
    assert.deepEqual(Object.keys(zip).sort(), expected, kinds.join(',') || 'no meshes');
    for (const [name, native] of natives) {
      for (const [file, bytes] of native) {
        if (zip[`${name}/${file}`]) assert.ok(bytes.equals(Buffer.from(zip[`${name}/${file}`])), `${name}/${file}`);
      }
    }
  }
});

test('the view\'s Z is up, and Top looks down it, Front along Y, Side along X', async () => {
  const page = await pageWith(kDesk, [example('cube')]);
  const facing = () => page.locator('#view').evaluate((view) => [view.dataset.looking, view.dataset.up]);
  const cases = [
    ['Top', '0,0,-1', '0,1,0'],
    ['Front', '0,1,0', '0,0,1'],
    ['Side', '-1,0,0', '0,0,1'],
    ['Iso', '-0.577,0.577,-0.577', '-0.408,0.408,0.816'],
  ];
  for (const [preset, looking, up] of cases) {
    await tool(page, preset).click();
    assert.deepEqual(await facing(), [looking, up], preset);
  }
});
