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
import { checkDownloads, downloadZip, exampleModels, listingName, shownCounts } from './checks.mjs';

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

test('bad input converts as the command line does and says that no model records were found', async () => {
  const cases = {
    'empty.mdl': Buffer.alloc(0),
    'short.mdl': Buffer.alloc(6002, 0x29),
    'norecords.mdl': Buffer.alloc(9000, 0x01),
  };
  const paths = Object.entries(cases).map(([name, bytes]) => {
    writeFileSync(join(work, name), bytes);
    return join(work, name);
  });
  const { page } = await newPage();
  await page.setInputFiles('#files', paths);
  await waitForResults(page, Object.keys(cases));
  for (const path of paths) {
    await checkDownloads(page, path);
    const text = await card(page, basename(path)).locator('.message').innerText();
    assert.match(text, /no model records were found/, basename(path));
  }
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
