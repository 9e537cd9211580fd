// The page in headless chromium against the native converter: every download equal to what the
// command line writes, byte for byte; the view drawn; several files and their zip; Cancel; large
// models with progress and bounded memory; bad input; a failing worker; no request off the
// page's origin. Run by run.sh, which names the native build.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { unzipSync } from 'fflate';
import {
  card, convertNatively, download, launch, linkBytes, openPage, openPageInProfile, sameBytes, serve, waitForResults,
  workerMemory,
} from './harness.mjs';

const build = resolve(process.env.QUELMOR_BUILD ?? 'build');
const binary = join(build, 'quelmor');
const root = resolve(new URL('../..', import.meta.url).pathname);
const work = mkdtempSync(join(tmpdir(), 'quelmor-browser-'));

let server;
let origin;
let browser;
const pages = [];
const scratch = [work];

// A page in a context of its own; the context of the test before is closed first, so that
// its memory is not counted in the next one.
async function newPage() {
  await pages.at(-1)?.context.close();
  const opened = await openPage(browser, origin);
  pages.push(opened);
  return opened;
}

before(async () => {
  ({ server, origin } = await serve(join(root, 'web/dist')));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  for (const directory of scratch) rmSync(directory, { recursive: true, force: true });
  for (const { foreign, problems } of pages) {
    assert.deepEqual(foreign, [], 'requests that left the origin');
    assert.deepEqual(problems, [], 'errors on the page');
  }
});

// The console listing's name beside a drawing, as the batch mode's --listing writes it.
function listingName(dxfName) {
  return dxfName.replace(/\.dxf$/, '.listing.txt');
}

// The three downloads of one model, each compared with the native converter's file.
async function checkDownloads(page, model, { click = true } = {}) {
  const fetchLink = click ? (link) => download(page, link) : linkBytes;
  const native = convertNatively(binary, model);
  scratch.push(native.directory);
  const name = basename(model);
  const result = card(page, name);
  assert.equal(await result.getAttribute('data-state'), 'done', name);
  const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
  const dxf = await fetchLink(result.locator('a[download][data-output="dxf"]'));
  assert.equal(dxf.name, dxfName, `${name}: the drawing's name`);
  assert.ok(sameBytes(join(native.directory, dxfName), dxf.bytes), `${name}: the drawing`);
  const trace = await fetchLink(result.locator('a[download][data-output="trace"]'));
  assert.equal(trace.name, 'Dbg.txt');
  assert.ok(sameBytes(native.trace, trace.bytes), `${name}: the trace log`);
  const console = await fetchLink(result.locator('a[download][data-output="console"]'));
  assert.equal(console.name, listingName(dxfName), `${name}: the console listing's name`);
  assert.ok(native.stdout.equals(console.bytes), `${name}: the console listing`);
  return native;
}

// The entity counts the page shows, as "KIND LAYER COUNT" lines, sorted.
async function shownCounts(page, name) {
  // A long table is made when its fold is opened, a slice of rows per frame; a drawing without
  // entities has none.
  const folds = await card(page, name).locator('details.all-layers').evaluateAll((all) => all.map((fold) => {
    fold.open = true;
    return fold;
  }));
  if (folds.length > 0 || (await card(page, name).locator('table.counts').count()) > 0) {
    await card(page, name).locator('table.counts[data-complete="true"]').waitFor({ state: 'attached' });
  }
  return card(page, name).locator('table.counts tr[data-layer]').evaluateAll((rows) =>
    rows.flatMap((row) => [...row.querySelectorAll('td[data-kind]')]
      .filter((cell) => cell.textContent !== '0')
      .map((cell) => `${cell.dataset.kind} ${row.dataset.layer} ${cell.textContent}`)).sort());
}

// Waits until the view shows `name` whole.
async function waitForView(page, name) {
  await page.waitForFunction((wanted) => {
    const view = document.getElementById('view');
    return view.dataset.shows === wanted && view.dataset.state !== 'building';
  }, name, { polling: 20 });
}

// Clicks "Download all (zip)" and takes the zip the browser downloads; a zip that fails says why.
async function downloadZip(page) {
  const failed = page.waitForFunction(() => document.getElementById('zip-status').dataset.state === 'failed', null,
    { timeout: 0, polling: 100 }).then(async () => {
    throw new Error(`the zip failed: ${await page.locator('#zip-status').innerText()}`);
  });
  failed.catch(() => {});
  const [event] = await Promise.all([
    Promise.race([page.waitForEvent('download'), failed]),
    page.locator('#all').dispatchEvent('click'),
  ]);
  const path = await event.path();
  assert.equal(await page.locator('#zip-status').getAttribute('data-state'), 'done');
  return { name: event.suggestedFilename(), path, bytes: readFileSync(path) };
}

// A fingerprint of what the view's canvas shows, and how many of its pixels differ from the
// background.
async function canvasPicture(page) {
  return page.evaluate(() => {
    const source = document.getElementById('view');
    const copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    const context = copy.getContext('2d');
    context.drawImage(source, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    let drawn = 0;
    let hash = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] !== pixels[0] || pixels[i + 1] !== pixels[1] || pixels[i + 2] !== pixels[2]) ++drawn;
      hash = (hash * 31 + pixels[i] + pixels[i + 1] * 7 + pixels[i + 2] * 13) | 0;
    }
    return { drawn, hash };
  });
}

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

function exampleModels() {
  return readdirSync(join(root, 'examples')).filter((f) => f.endsWith('.mdl')).map((f) => join(root, 'examples', f));
}

function workload(kind, size) {
  const path = join(work, `${kind}-${size}.mdl`);
  execFileSync(join(build, 'bench/make_workload'), [kind, size, '1', path]);
  return path;
}

test('Cancel ends a conversion, and the next file converts', async () => {
  const model = workload('garbage', '16M');
  const { page } = await newPage();
  // Cancel is pressed in the page as the first progress shows: the conversion is under way then
  // and cannot have ended, however fast or slow the machine.
  await page.evaluate(() => {
    window.cancelPressed = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        const shown = document.querySelector('[data-model]');
        if (!(Number(shown?.dataset.scanned) > 0)) return;
        observer.disconnect();
        const button = shown.querySelector('button.cancel');
        const pressed = { state: shown.dataset.state, label: button.getAttribute('aria-label'), visible: button.checkVisibility() };
        button.click();
        resolve(pressed);
      });
      observer.observe(document.getElementById('results'), { subtree: true, attributes: true, attributeFilter: ['data-scanned'] });
    });
  });
  await page.setInputFiles('#files', [model]);
  const result = card(page, basename(model));
  assert.deepEqual(await page.evaluate(() => window.cancelPressed),
    { state: 'converting', label: `Cancel ${basename(model)}`, visible: true });
  assert.equal(await result.getAttribute('data-state'), 'cancelled');
  assert.equal(await result.locator('a[download]').count(), 0);
  await page.setInputFiles('#files', [join(root, 'examples/layers.mdl')]);
  await waitForResults(page, ['layers.mdl']);
  await checkDownloads(page, join(root, 'examples/layers.mdl'));
});

// Converts one model in a page of its own, watching the progress shown and the memory of the
// converter's worker from before the conversion starts until it ends.
async function convertWatched(model) {
  const { page, context } = await newPage();
  await page.waitForFunction(() => document.body.dataset.converter === 'ready');
  await page.evaluate(() => {
    window.progressSeen = [];
    new MutationObserver(() => {
      const card = document.querySelector('[data-model]');
      if (card?.dataset.scanned) window.progressSeen.push(Number(card.dataset.scanned));
    }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ['data-scanned'] });
  });
  const memory = await workerMemory(context, page);
  await memory.watching();
  await page.setInputFiles('#files', [model]);
  // Until the conversion ends; the drawing's reading back for the view comes after it.
  await page.waitForFunction(() => document.querySelector('[data-model]')?.dataset.milliseconds);
  const { peak, samples } = await memory.stop();
  await waitForResults(page, [basename(model)]);
  return { page, peak, samples, progress: await page.evaluate(() => window.progressSeen) };
}

for (const kind of ['dense', 'mixed', 'garbage']) {
  test(`a 16 MiB ${kind} model: progress advances, the worker's memory stays bounded, the downloads equal the native ones`, async () => {
    const model = workload(kind, '16M');
    const { page, peak, samples, progress } = await convertWatched(model);
    assert.ok(progress.length >= 2, `progress shown ${progress.length} times`);
    for (let i = 1; i < progress.length; ++i) assert.ok(progress[i] >= progress[i - 1], 'progress never goes back');
    const native = await checkDownloads(page, model);
    const outputBytes = readFileSync(native.trace).length + native.stdout.length +
      readFileSync(join(native.directory, basename(model).replace(/\.mdl$/, '.dxf'))).length;
    // Besides its fixed WebAssembly memory the converter's worker holds at most two pieces of the
    // file (4 MiB each), its eight output buffers (1 MiB each) and its own few objects (the Blob
    // maker, its second worker, holds at most those eight buffers). The outputs, 150 to 220 MiB
    // here, go to Blobs as they are written.
    assert.ok(samples > 0, 'the worker\'s memory was sampled');
    assert.ok(peak < 24 * 1048576,
      `the worker's memory peaked at ${(peak / 1048576).toFixed(1)} MiB for ${(outputBytes / 1048576).toFixed(0)} MiB of output`);
    // The counts come from the converter, exact however large the drawing (66 to 121 MiB here).
    const dxfPath = join(native.directory, basename(model).replace(/\.mdl$/, '.dxf'));
    assert.deepEqual(await shownCounts(page, basename(model)), drawingFacts(dxfPath).counts, 'entity counts');
    await waitForView(page, basename(model));
    if (kind !== 'garbage') assert.ok((await canvasPicture(page)).drawn > 1000, 'the view shows the drawing');
    assert.match(await page.locator('#view-note').innerText(), new RegExp(`^Showing ${basename(model)}`));
  });
}

test('a file dropped on the page converts; the file button is reached by the keyboard', async () => {
  const { page } = await newPage();
  const bytes = [...readFileSync(join(root, 'examples/wireframe.mdl'))];
  await page.evaluate((content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(content)], 'wireframe.mdl'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await waitForResults(page, ['wireframe.mdl']);
  assert.equal(await card(page, 'wireframe.mdl').getAttribute('data-state'), 'done');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'files');
  assert.ok(await page.locator('label[for="files"]').isVisible());
});

test('the page shows its version; opened from a file it says plainly that it must be served', async () => {
  const { page } = await newPage();
  const version = readFileSync(join(root, 'CMakeLists.txt'), 'utf8').match(/project\(quelmor VERSION ([0-9.]+)/)[1];
  assert.equal(await page.locator('#version').innerText(), version);
  assert.equal(await page.locator('#must-be-served').count(), 0, 'the notice is gone on a served page');
  const context = await browser.newContext();
  const local = await context.newPage();
  await local.goto(`file://${join(root, 'web/dist/index.html')}`);
  const notice = local.locator('#must-be-served');
  assert.ok(await notice.isVisible(), 'the notice shows on a page opened from a file');
  assert.match(await notice.innerText(), /must be served.*python3 -m http\.server/s);
  await context.close();
});

// The entities of a DXF drawing by kind and layer ("KIND LAYER COUNT" lines, sorted), with the
// faces' triangles (a face whose fourth corner is its first is one) and their bounding box.
function drawingFacts(path) {
  const text = readFileSync(path);
  const counts = new Map();
  let triangles = 0;
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  let kind = null;
  let layer = null;
  let corners = [];
  const close = () => {
    if (kind === 'LINE' || kind === '3DFACE' || kind === 'POLYLINE') {
      const key = `${kind} ${layer}`;
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    if (kind === '3DFACE') {
      const same = [0, 1, 2].every((axis) => corners[3][axis] === corners[0][axis]);
      triangles += same ? 1 : 2;
      for (const corner of corners) {
        for (let axis = 0; axis < 3; ++axis) {
          min[axis] = Math.min(min[axis], corner[axis]);
          max[axis] = Math.max(max[axis], corner[axis]);
        }
      }
    }
  };
  // Group code and value lines in turn, read straight from the bytes (the drawings run to
  // hundreds of MiB).
  let at = 0;
  const line = () => {
    const end = text.indexOf(10, at);
    const stop = end < 0 ? text.length : end;
    const value = text.toString('latin1', at, stop > at && text[stop - 1] === 13 ? stop - 1 : stop).trim();
    at = stop + 1;
    return value;
  };
  while (at < text.length) {
    const code = Number(line());
    const value = line();
    if (code === 0) {
      close();
      kind = value;
      layer = null;
      corners = [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]];
    } else if (code === 8) {
      layer = value;
    } else if (kind === '3DFACE' && code >= 10 && code <= 33) {
      corners[code % 10][Math.floor(code / 10) - 1] = Number(value);
    }
  }
  close();
  return { counts: [...counts].map(([key, count]) => `${key} ${count}`).sort(), triangles, min, max };
}

// Checks each output of each model in a downloaded zip against the native converter's files.
function checkZip(zipPath, models) {
  const zip = unzipSync(new Uint8Array(readFileSync(zipPath)));
  assert.equal(Object.keys(zip).length, 3 * models.length, 'entries in the zip');
  for (const model of models) {
    const native = convertNatively(binary, model);
    scratch.push(native.directory);
    const name = basename(model);
    const dxfName = readdirSync(native.directory).find((file) => file.endsWith('.dxf'));
    assert.ok(sameBytes(join(native.directory, dxfName), Buffer.from(zip[`${name}/${dxfName}`])), `zip: ${name} drawing`);
    assert.ok(sameBytes(native.trace, Buffer.from(zip[`${name}/Dbg.txt`])), `zip: ${name} trace`);
    assert.ok(native.stdout.equals(Buffer.from(zip[`${name}/${listingName(dxfName)}`])), `zip: ${name} console`);
    rmSync(native.directory, { recursive: true, force: true });
  }
}

// The files of the page's storage (its folders of outputs, below the storage's root): their
// paths, or null where the page keeps its outputs as Blobs.
async function storedFiles(page) {
  return page.evaluate(async () => {
    const paths = [];
    const walk = async (folder, path) => {
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'directory') await walk(handle, `${path}${name}/`);
        else paths.push(`${path}${name}`);
      }
    };
    await walk(await navigator.storage.getDirectory(), '');
    return paths.sort();
  });
}

// Several hundred MiB of outputs: two 16 MiB models (about 280 MiB), and one of 64 MiB (about
// 500 MiB) with the examples, in a private window (a context kept off the disk, where the
// browser's store for Blobs holds less than that) and in a normal one (a profile on the disk).
// The page keeps 256 MiB of outputs as Blobs and the rest in files of its storage, a folder per
// model, which the zip reads back piece by piece; Clear list removes them all.
const zipCases = [
  { window: 'private', what: 'two 16 MiB models', models: () => [workload('mixed', '16M'), workload('dense', '16M')] },
  { window: 'normal', what: 'a 64 MiB model and the examples', models: () => [workload('dense', '64M'), ...exampleModels()] },
  { window: 'private', what: 'a 64 MiB model and the examples', models: () => [workload('dense', '64M'), ...exampleModels()] },
  { window: 'normal', what: 'two 16 MiB models', models: () => [workload('mixed', '16M'), workload('dense', '16M')] },
];
for (const { window, what, models: modelsOf } of zipCases) {
  test(`the zip of ${what} in a ${window} window, made on the click, holds every output byte for byte; Clear list lets every output go`, async () => {
    const models = modelsOf();
    await pages.at(-1)?.context.close();
    // A browser of its own either way, so that nothing of the tests before counts in its stores.
    let own = null;
    let opened;
    if (window === 'normal') {
      const profile = mkdtempSync(join(tmpdir(), 'quelmor-profile-'));
      scratch.push(profile);
      opened = await openPageInProfile(profile, origin);
    } else {
      own = await launch();
      opened = await openPage(own, origin);
    }
    pages.push(opened);
    try {
      const { page, problems } = opened;
      await page.setInputFiles('#files', models);
      await waitForResults(page, models.map((m) => basename(m)));
      // The outputs past the budget are in the page's storage: three files for each model whose
      // outputs went past it, in a folder of its own.
      const stored = await storedFiles(page);
      assert.ok(stored.length > 0 && stored.length % 3 === 0, stored.join('\n'));
      assert.equal(new Set(stored.map((path) => path.split('/').slice(0, 2).join('/'))).size, stored.length / 3);
      // Nothing is zipped before the click.
      assert.equal(await page.locator('#zip').getAttribute('href'), null);
      const zip = await downloadZip(page);
      checkZip(zip.path, models);
      rmSync(zip.path, { force: true });
      // The files' own links still work after the zip (and the zip's own link is one more).
      const links = await page.locator('a[download][data-output]').evaluateAll((all) => all.map((a) => a.href));
      assert.equal(links.length, 3 * models.length + 1);
      await checkDownloads(page, models.at(-1), { click: false });

      await page.getByRole('button', { name: 'Clear list' }).click();
      assert.equal(await page.locator('[data-model]').count(), 0);
      assert.equal(await page.locator('#list tbody tr').count(), 0);
      assert.equal(await page.locator('#view').getAttribute('data-state'), 'empty');
      // Every output's address is revoked: fetching any of them fails; and its file is gone
      // (the page's own folder stays, empty).
      const fetched = await page.evaluate(async (urls) => Promise.all(urls.map((url) =>
        fetch(url).then(() => 'read', () => 'gone'))), links);
      assert.deepEqual([...new Set(fetched)], ['gone']);
      await page.waitForFunction(async () => {
        let files = 0;
        for await (const folder of (await navigator.storage.getDirectory()).values()) {
          for await (const entry of folder.values()) files += entry ? 1 : 0;
        }
        return files === 0;
      }, null, { polling: 50 });
      // The browser logs each failed fetch: those, and only those, are expected here.
      const notFound = problems.filter((problem) => /ERR_FILE_NOT_FOUND/.test(problem));
      assert.equal(notFound.length, links.length);
      problems.splice(0, problems.length, ...problems.filter((problem) => !notFound.includes(problem)));
    } finally {
      await pages.at(-1).context.close();
      await own?.close();
    }
  });
}

test('past the view\'s budget the converter keeps an even sample, and the note says what share is shown', async () => {
  const model = workload('dense', '16M');
  await pages.at(-1)?.context.close();
  const opened = await openPage(browser, origin, {}, '/?view-budget=100000');
  pages.push(opened);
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
    new RegExp(`an even sample: ${shownPrimitives} of ${primitives} segments and faces`));
  assert.match(await page.locator('#view-note').innerText(), /^Showing dense-16M\.mdl: an even sample of [\d.]+ % of its segments and faces/);
});

test('the view always shows the file its note names, and is cleared when that file has nothing to show', async () => {
  const empty = join(work, 'nothing.mdl');
  writeFileSync(empty, Buffer.alloc(9000, 0x01));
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
  assert.match(await page.locator('#view-note').innerText(), /^nothing\.mdl: no model records were found/);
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

  // The exports read back with three's own loaders: the converter's triangles and bounding box.
  const native = convertNatively(binary, model);
  scratch.push(native.directory);
  const facts = drawingFacts(join(native.directory, 'layers.dxf'));
  assert.ok(facts.triangles > 0);
  const THREE = await import('three');
  const { GLTFLoader } = await import('three/examples/jsm/loaders/GLTFLoader.js');
  const { STLLoader } = await import('three/examples/jsm/loaders/STLLoader.js');
  const checkShape = (object, what) => {
    let triangles = 0;
    object.traverse((node) => {
      if (node.isMesh) triangles += (node.geometry.index ?? node.geometry.attributes.position).count / 3;
    });
    assert.equal(triangles, facts.triangles, `${what}: triangles`);
    const box = new THREE.Box3().setFromObject(object);
    for (let axis = 0; axis < 3; ++axis) {
      assert.ok(Math.abs(box.min.getComponent(axis) - facts.min[axis]) < 1e-3, `${what}: box min`);
      assert.ok(Math.abs(box.max.getComponent(axis) - facts.max[axis]) < 1e-3, `${what}: box max`);
    }
  };
  const glb = await download(page, tool('glTF (.glb)'));
  assert.equal(glb.name, 'layers.glb');
  const gltf = await new Promise((resolve, reject) => {
    const bytes = glb.bytes.buffer.slice(glb.bytes.byteOffset, glb.bytes.byteOffset + glb.bytes.length);
    new GLTFLoader().parse(bytes, '', resolve, reject);
  });
  checkShape(gltf.scene, 'glTF');
  const stl = await download(page, tool('STL'));
  assert.equal(stl.name, 'layers.stl');
  const geometry = new STLLoader().parse(stl.bytes.buffer.slice(stl.bytes.byteOffset, stl.bytes.byteOffset + stl.bytes.length));
  checkShape(new THREE.Mesh(geometry), 'STL');
});

test('on a phone: one finger scrolls the page over the view, the hint speaks of touch, no sideways scroll from 360 px', async () => {
  await pages.at(-1)?.context.close();
  const opened = await openPage(browser, origin, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  pages.push(opened);
  const { page, context } = opened;
  await page.setInputFiles('#files', [join(root, 'examples/cube.mdl')]);
  await waitForResults(page, ['cube.mdl']);
  await waitForView(page, 'cube.mdl');
  assert.match(await page.locator('#view-hint').innerText(), /^Swipe to scroll the page; two fingers/);
  assert.ok(await page.getByRole('button', { name: 'Interact' }).isVisible());
  const before = await canvasPicture(page);
  const box = await page.locator('#view').boundingBox();
  const startScroll = await page.evaluate(() => window.scrollY);
  const cdp = await context.newCDPSession(page);
  const x = box.x + box.width / 2;
  const y = box.y + box.height * 0.8;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let step = 1; step <= 10; ++step) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y - step * 25 }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction((start) => window.scrollY > start + 50, startScroll, { polling: 20 });
  assert.equal((await canvasPicture(page)).hash, before.hash, 'the model did not turn');
  for (const width of [390, 360]) {
    await page.setViewportSize({ width, height: 844 });
    assert.ok(await page.evaluate((w) => document.documentElement.scrollWidth <= w, width), `no sideways scroll at ${width} px`);
  }
});

// Every visible text's contrast against what is behind it, by the WCAG formula.
async function lowContrast(page) {
  return page.evaluate(() => {
    const parse = (colour) => (colour.match(/[\d.]+/g) ?? []).map(Number);
    const luminance = ([r, g, b]) => {
      const channel = (v) => {
        const c = v / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      };
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const ground = (element) => {
      const layers = [];
      for (let node = element; node; node = node.parentElement) {
        const colour = parse(getComputedStyle(node).backgroundColor);
        if (colour.length >= 3 && (colour[3] ?? 1) > 0) {
          layers.push(colour);
          if ((colour[3] ?? 1) >= 1) break;
        }
      }
      let result = layers.pop() ?? [255, 255, 255];
      for (const colour of layers.reverse()) {
        const a = colour[3];
        result = [0, 1, 2].map((i) => colour[i] * a + result[i] * (1 - a));
      }
      return result;
    };
    const failures = [];
    for (const element of document.querySelectorAll('body *')) {
      const hasText = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
      if (!hasText || element.closest('[hidden]') || element.getClientRects().length === 0 || element.disabled) continue;
      const ratio = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      const contrast = ratio(luminance(parse(getComputedStyle(element).color)), luminance(ground(element)));
      if (contrast < 4.5) failures.push(`${element.tagName.toLowerCase()}.${element.className} "${element.textContent.trim().slice(0, 30)}": ${contrast.toFixed(2)}`);
    }
    return failures;
  });
}

test('the dark theme follows the system, a toggle overrides it and is remembered; both themes meet AA contrast', async () => {
  await pages.at(-1)?.context.close();
  const opened = await openPage(browser, origin, { colorScheme: 'dark' });
  pages.push(opened);
  const { page } = opened;
  await page.setInputFiles('#files', [join(root, 'examples/layers.mdl'), join(root, 'examples/fan.mdl')]);
  await waitForResults(page, ['layers.mdl', 'fan.mdl']);
  const theme = () => page.evaluate(() => [document.documentElement.dataset.theme, getComputedStyle(document.body).backgroundColor]);
  assert.deepEqual(await theme(), ['dark', 'rgb(20, 23, 28)']);
  assert.deepEqual(await lowContrast(page), [], 'dark theme');
  await page.getByRole('button', { name: 'Dark theme' }).click();
  assert.deepEqual(await theme(), ['light', 'rgb(255, 255, 255)']);
  assert.deepEqual(await lowContrast(page), [], 'light theme');
  await page.reload();
  assert.deepEqual(await theme(), ['light', 'rgb(255, 255, 255)'], 'the choice is kept');
});

test('200 files: a compact list, folded cards, short announcements, labelled bars, named buttons; Cancel all', async () => {
  const directory = join(work, 'many');
  execFileSync('mkdir', ['-p', directory]);
  const examples = ['cube', 'fan', 'layers', 'prism', 'wireframe'];
  const models = Array.from({ length: 200 }, (_, i) => {
    const path = join(directory, `m${String(i).padStart(3, '0')}.mdl`);
    writeFileSync(path, readFileSync(join(root, 'examples', `${examples[i % examples.length]}.mdl`)));
    return path;
  });
  const names = models.map((m) => basename(m));
  const { page } = await newPage();
  await page.setInputFiles('#files', models);
  await waitForResults(page, names);
  const facts = await page.evaluate(() => ({
    rows: document.querySelectorAll('#list tbody tr[data-state="done"]').length,
    open: document.querySelectorAll('article.model > details[open]').length,
    folded: document.querySelectorAll('article.model > details:not([open])').length,
    announce: document.getElementById('announce').textContent,
    liveRegions: [...document.querySelectorAll('[aria-live]')].map((node) => node.id),
  }));
  assert.deepEqual({ ...facts, announce: undefined }, { rows: 200, open: 5, folded: 195, announce: undefined, liveRegions: ['announce'] });
  assert.ok(facts.announce.length < 80, `announced: ${facts.announce}`);
  assert.equal(await page.getByRole('button', { name: 'Show m150.mdl in the 3D view' }).count(), 1);
  assert.equal(await page.getByRole('link', { name: /^Download Dbg\.txt of m007\.mdl/ }).count(), 1);
  assert.equal(await page.getByRole('progressbar', { name: 'Progress of m199.mdl' }).count(), 1);
  await checkDownloads(page, models[199], { click: false });
  await page.getByRole('button', { name: 'Show m150.mdl in the 3D view' }).click();
  await waitForView(page, 'm150.mdl');
  assert.ok(await page.locator('#view').isVisible());

  // Cancel all, pressed in the page as the 40th file is done (each file's end is a task of its
  // own, so no other can end with it): every file not done at that moment says cancelled, with no
  // bar left, and the others stay done, however fast or slow the machine.
  await page.getByRole('button', { name: 'Clear list' }).click();
  await page.evaluate((doneWhenPressed) => {
    window.cancelAllPressed = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        const cards = [...document.querySelectorAll('article.model')];
        if (cards.filter((shown) => shown.dataset.state === 'done').length < doneWhenPressed) return;
        observer.disconnect();
        const button = document.getElementById('cancel-all');
        const pressed = {
          notDone: cards.filter((shown) => shown.dataset.state !== 'done').map((shown) => shown.dataset.model),
          name: button.textContent,
          visible: button.checkVisibility(),
        };
        button.click();
        resolve(pressed);
      });
      observer.observe(document.getElementById('results'), { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    });
  }, 40);
  await page.setInputFiles('#files', models);
  const pressed = await page.evaluate(() => window.cancelAllPressed);
  assert.deepEqual({ ...pressed, notDone: pressed.notDone.length }, { notDone: 160, name: 'Cancel all', visible: true });
  await waitForResults(page, names);
  const ends = await page.locator('article.model').evaluateAll((cards) => cards.map((shown) => ({
    name: shown.dataset.model, state: shown.dataset.state, bar: shown.querySelector('progress') !== null,
    status: shown.querySelector('.status').textContent,
  })));
  assert.deepEqual(ends.filter((end) => end.state === 'cancelled').map((end) => end.name), pressed.notDone);
  assert.deepEqual([...new Set(ends.filter((end) => end.state === 'cancelled').map((end) => `${end.bar} ${end.status}`))],
    ['false cancelled']);
  assert.deepEqual(ends.filter((end) => !pressed.notDone.includes(end.name)).map((end) => end.state), Array(40).fill('done'));
  assert.ok(await page.getByRole('button', { name: 'Cancel all' }).isHidden());
});

test('an uncaught error or an unhandled rejection on the page is seen by the harness (and so fails the run)', async () => {
  const { page, problems } = await newPage();
  const seen = new Promise((resolve) => {
    page.on('pageerror', () => {
      if (problems.length >= 2) resolve();
    });
  });
  await page.evaluate(() => {
    setTimeout(() => {
      throw new Error('thrown on purpose');
    });
    Promise.reject(new Error('rejected on purpose'));
  });
  await seen;
  assert.ok(problems.some((p) => /thrown on purpose/.test(p)));
  assert.ok(problems.some((p) => /rejected on purpose/.test(p)));
  problems.length = 0; // seen; the run's own check at its end passes
});
