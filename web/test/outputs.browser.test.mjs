// The page's outputs against the native converter's: every example and generated model byte for
// byte, with their counts and zip; the console listing's name; bad input; a worker that fails.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { test } from 'node:test';
import { unzipSync } from 'fflate';
import { card, download, sameBytes, waitForResults } from './harness.mjs';
import { binary, build, newPage, root, scratch, work } from './session.mjs';
import {
  canvasPicture, checkDownloads, downloadZip, exampleModels, listingName, shownCounts, waitForView,
} from './checks.mjs';

test('every example and 30 generated models: the downloads equal the native outputs, the zip holds them all', async () => {
  const generated = join(work, 'generated');
  execFileSync('mkdir', ['-p', generated]);
  execFileSync(join(build, 'testkit/make_models'), ['20261218', '30', generated]);
  const examples = exampleModels();
  const models = readdirSync(generated).filter((f) => f.endsWith('.mdl')).map((f) => join(generated, f));
  const all = [...examples, ...models];
  const { page } = await newPage();
  await page.setInputFiles('#files', all);
  await waitForResults(page, all.map((m) => basename(m)));
  const natives = new Map();
  for (const model of all) {
    // The browser's own download for the first model, the link's bytes read in the page after.
    natives.set(basename(model), await checkDownloads(page, model, { click: model === all[0] }));
  }
  for (const model of models) {
    const expected = readFileSync(model.replace(/\.mdl$/, '.counts'), 'latin1').split('\n')
      .filter((line) => /^(LINE|3DFACE|POLYLINE) /.test(line)).sort();
    assert.deepEqual(await shownCounts(page, basename(model)), expected, `${basename(model)}: entity counts`);
  }

  const zip = unzipSync(new Uint8Array((await downloadZip(page)).bytes));
  assert.equal(Object.keys(zip).length, 3 * all.length);
  for (const [name, native] of natives) {
    const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
    assert.ok(sameBytes(join(native.directory, dxfName), Buffer.from(zip[`${name}/${dxfName}`])), `zip: ${name} drawing`);
    assert.ok(sameBytes(native.trace, Buffer.from(zip[`${name}/Dbg.txt`])), `zip: ${name} trace`);
    assert.ok(native.stdout.equals(Buffer.from(zip[`${name}/${listingName(dxfName)}`])), `zip: ${name} console`);
  }
});

test('the console listing has the name and the bytes that the batch mode gives it', async () => {
  const directory = mkdtempSync(join(tmpdir(), 'quelmor-listing-'));
  scratch.push(directory);
  // A name with a dot before its extension: the drawing's name ends at the first one.
  const model = join(directory, 'cube.v2.mdl');
  writeFileSync(model, readFileSync(join(root, 'examples/cube.mdl')));
  execFileSync(binary, ['--batch', '--listing', '-q', '-o', join(directory, 'out'), model], { stdio: 'ignore' });
  const [listing] = readdirSync(join(directory, 'out')).filter((file) => file.endsWith('.listing.txt'));
  const { page } = await newPage();
  await page.setInputFiles('#files', [model]);
  await waitForResults(page, ['cube.v2.mdl']);
  const shown = await download(page, card(page, 'cube.v2.mdl').locator('a[download][data-output="console"]'));
  assert.equal(shown.name, listing);
  assert.ok(sameBytes(join(directory, 'out', listing), shown.bytes), 'the listing\'s bytes');
});

test('a file without model records has a state of its own, converts as the command line does, and leaves the view as it was', async () => {
  const cases = [
    { name: 'empty.mdl', bytes: Buffer.alloc(0), why: /The file is empty\./ },
    { name: 'short.mdl', bytes: Buffer.alloc(6002, 0x29), why: /The file holds only 6002 bytes/ },
    { name: 'norecords.mdl', bytes: Buffer.alloc(9000, 0x01), why: /No byte of it starts a record/ },
    { name: 'readme.mdl', bytes: readFileSync(join(root, 'README.md')), why: /No byte of it starts a record/ },
    // The last of a few bytes of one record stepped over: a record all the same.
    { name: 'stepped.mdl', bytes: Buffer.concat([Buffer.alloc(6001), Buffer.from([0x18, ...Array(23).fill(0)])]), state: 'done' },
  ];
  const paths = cases.map(({ name, bytes }) => {
    writeFileSync(join(work, name), bytes);
    return join(work, name);
  });
  const { page } = await newPage();
  // The file of a record first, then the fan: the view shows the fan.
  const drawings = paths.filter((path, index) => cases[index].state === 'done');
  await page.setInputFiles('#files', [...drawings, join(root, 'examples/fan.mdl')]);
  await waitForResults(page, ['fan.mdl']);
  await waitForView(page, 'fan.mdl');
  const fan = await canvasPicture(page);
  await page.setInputFiles('#files', paths.filter((path) => !drawings.includes(path)));
  await waitForResults(page, cases.map(({ name }) => name));
  for (const [index, { name, why, state = 'no-records' }] of cases.entries()) {
    // The browser's own download for the first, the links' bytes read in the page after.
    await checkDownloads(page, paths[index], { click: index === 0 });
    const result = card(page, name);
    assert.equal(await result.getAttribute('data-state'), state, name);
    assert.equal(await page.locator(`#list tr[data-file="${name}"] td.state`).innerText(), state === 'done' ? 'done' : 'no model records', name);
    if (why) assert.match(await result.locator('.message').textContent(), new RegExp(`^No model records found: the drawing is empty\\. ${why.source}`), name);
  }
  // The status strip and the live region say so, in other words and colours than for a drawing.
  await page.setInputFiles('#files', [paths[2]]);
  await page.waitForFunction(() => /norecords\.mdl: no model records found: the drawing is empty/.test(document.getElementById('announce').textContent));
  assert.match(await page.locator('#status .status-outcome').innerText(), /^norecords\.mdl: no model records found: the drawing is empty\.$/);
  const colours = await page.evaluate(() => ['no-records', 'done'].map((state) =>
    getComputedStyle(document.querySelector(`#list tr[data-state="${state}"] td.state`)).color));
  assert.notEqual(colours[0], colours[1]);
  assert.match(await page.locator('#status .status-summary').innerText(), /^7 files: 2 done, 5 without model records\.$/);
  // The view still shows the fan.
  assert.equal(await page.locator('#view').getAttribute('data-shows'), 'fan.mdl');
  assert.equal((await canvasPicture(page)).hash, fan.hash);
  assert.match(await page.locator('#view-note').innerText(), /^Showing fan\.mdl/);
});

test('a worker that fails shows its message, and the page converts the next file', async () => {
  const { page, context } = await newPage();
  // The workers get a broken WebAssembly file until the test mends it. The second file, sent to
  // the first worker behind the first, goes to the worker started after the first failure, and
  // fails there in its turn: neither is lost or left waiting.
  let broken = true;
  await context.route('**/quelmor.wasm', (route) =>
    broken ? route.fulfill({ status: 200, contentType: 'application/wasm', body: 'not wasm' }) : route.continue());
  await page.reload();
  await page.setInputFiles('#files', [join(root, 'examples/fan.mdl'), join(root, 'examples/prism.mdl')]);
  await waitForResults(page, ['fan.mdl', 'prism.mdl']);
  for (const name of ['fan.mdl', 'prism.mdl']) {
    assert.equal(await card(page, name).getAttribute('data-state'), 'failed', name);
    assert.match(await card(page, name).locator('.message').innerText(), /failed.*goes on working/s);
  }
  broken = false;
  await page.setInputFiles('#files', [join(root, 'examples/wireframe.mdl'), join(root, 'examples/layers.mdl')]);
  await waitForResults(page, ['wireframe.mdl', 'layers.mdl']);
  await checkDownloads(page, join(root, 'examples/wireframe.mdl'));
  await checkDownloads(page, join(root, 'examples/layers.mdl'));
});
